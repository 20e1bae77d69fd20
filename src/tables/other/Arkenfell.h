#pragma once

// Table 65 (Arkenfell), a System 11 machine with segment displays: the backglass wheel on a
// stepper motor of the solenoid port (its index switch) and the general illumination switched by
// the same port, the playfield darkened with the light, lamps 56 to 63 as an icon strip, the
// music resumed after three commands and a reworked sound table, the multiball flag and camera
// reset it shares with Qualmbury, a shot awarded after switch 11 and ten goals; the toys are a
// spinning wheel, a ball re-launcher, the backglass wheel and the shared sound trigger.

#include "tables/common/ToyMotion.h"
#include "tables/other/IconRowTable.h"

#include <cstdint>

class CActor;
class CPBBall;

class CPBTableArkenfell : public CPBIconRowTable {
public:
    explicit CPBTableArkenfell(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    // The light level and the playfield's darkness (also while paused), then the frame's update.
    int Update() override;
    int OnInit() override;
    void OnNewGame() override;
    // The ball's draw order by its height, then the followed lamps.
    void OnFrame() override;
    // The machine's game over counts only while no ball is in play.
    bool GameOverGuardAllows() override { return CountBallsInPlay() == 0; }
    // The end of the initials entry shows its own text.
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int SetSwitch(int switchNumber, int closed) override;
    int OnSolenoid(int solenoid, int state) override;
    int FilterSoundCommand(int command) override;
    std::vector<IconQuad> IconLayout(float screenW, float screenH, float left, float right, float top,
                                     float pictureW, float pictureH, bool highlightLit) override;

    // Goal 1 of the shot after switch 11, and the camera back to the player's.
    void AwardShot();
    // The light level steps toward the machine's GI string 0.
    void StepLight();
    // The working row of command 4, 10 or 15 made to carry on with the music that plays.
    static void ResumeMusicRow(int command);

    int32_t mAwardPending = 0;
    int32_t mSwitch25 = 0;
    float mLightLevel = 0.0f;
};

// What outlives the table object: the music the three commands resume.
struct ArkenfellModule {
    int32_t rememberedMusic = 0;
};
extern ArkenfellModule gArkenfell;

// The board's hook of the port of solenoids 8 to 15: the wheel on lines 12 and 13, the light by
// line 9.
void ArkenfellSolenoidPortHook(int byte);

struct ArkenfellWheelState {
    CActor* actor;
    int32_t spinning;
    int32_t runOn; // updates
};
struct ArkenfellTrapState {
    CPBBall* captured;
    CVector3 position;
    CVector3 velocity;
};
struct ArkenfellBGWheelState {
    CActor* actor;
    CVector3 base; // the rotation at creation, 15 degrees back
    ToyStepper motor;
};
// One write of the backglass wheel's lines: a step, switch 41 and the wheel's turn.
void ArkenfellBGWheel_Drive(ArkenfellBGWheelState* s, int a, int b);

int ArkenfellWheelSet(CPBUnique* toy);
int ArkenfellTrapSet(CPBUnique* toy);
int ArkenfellBGWheelSet(CPBUnique* toy);
