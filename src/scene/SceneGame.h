#pragma once

#include <cstdint>

// What the scene reads of the game above it: the game objects that own actors (playfield
// objects, balls, the table) and the current table. The table core and the playfield objects
// implement IActorOwner and install the hooks; until then the scene sees no table.

class CActor;
struct SContactInfo;

// The collision filter of a playfield object, read when candidates are gathered.
struct SCollisionFilter {
    int32_t limitMode[3];   // per axis x, y, z: 0 none, 1 at or beyond the limit, 2 at or below it
    float limitValue[3];    //
    int32_t anyAxis;        // set: one satisfied axis is enough
    int32_t onlyBall;       // ball index the object collides with alone; -1 none
    int32_t excludedBall;   // ball index the object never collides with; -1 none
    int32_t reportContacts; // 1 by default
};

// What the collision code reads of a ball.
struct SBallCollision {
    int32_t skipAsPartner; // set: no partner for other balls
    int32_t ignoreVolumes; // set: takes no non-ball candidates
    int32_t cellX;         // face-grid cell the ball lies in
    int32_t cellY;
};

// The game object that owns an actor.
class IActorOwner {
public:
    virtual ~IActorOwner() = default;
    // 1 for balls, 9 and 41 for the objects that the collision code treats apart.
    virtual int GetObjectType() = 0;
    virtual int IsEnabled() = 0;
    // Playfield objects; null for an object without a filter (every candidate test passes).
    virtual const SCollisionFilter* GetCollisionFilter() { return nullptr; }
    // Balls; null for other objects.
    virtual const SBallCollision* GetBallCollision() { return nullptr; }
    // Balls: 1 while in play.
    virtual int GetState() { return 0; }
    // Balls: the actor whose environment map follows the ball's slot.
    virtual CActor* GetActor() { return nullptr; }
    // Balls: receives the ball's new environment-map texture.
    virtual void SetEnvironmentTexture(uint32_t texture) {}
};

// The current table and game services. Null members keep a default: no table, no balls,
// application and GUI queries answering 0.
struct SceneGameHooks {
    int (*appReserved12)();   // nonzero: the actor manager skips its update
    int (*guiManagerState)(); // state of the GUI manager's state machine
    int (*envMapMode)();      // 0 no ball maps change, 1 one ball per frame, 2 every ball in play
    int (*hasTable)();        // nonzero while a table is loaded
    int (*tableId)();
    int (*ballCount)();                      // ball slots of the table
    int (*ballArraySize)();                  // entries of the table's ball array
    IActorOwner* (*ball)(int i);             // entry i of the ball array (may be null)
    IActorOwner* (*getTableBall)(int index); // the ball of that index, null when not below the count
    int (*ballBallCollide)(SContactInfo* contact);
    // The table's diffuse intensity for the current lighting slot, and its own intensities back.
    void (*overrideDiffuseIntensity)(float intensity);
    void (*restoreDiffuseIntensities)();
};
void Scene_SetGameHooks(const SceneGameHooks* hooks);
const SceneGameHooks& Scene_Game();
