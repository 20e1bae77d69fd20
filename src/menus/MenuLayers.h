#pragma once

#include "platform/GameLayers.h"

// The front end as the application reaches it: the menu manager, its callbacks and the GUI
// framework's hooks into the menus, wired up once by MenusCreate. The program's layer set
// derives from it and adds the other layers.
class MenuGameLayers : public IGameLayers {
public:
    // Makes the menu manager, installs the component screens and the table classes, hooks the
    // GUI manager and the UI-file keywords to the menus and registers every menu callback (once).
    void MenusCreate() override;
    int MenusCurrentState() override;
    int MenusNextState() override;
    void MenusSetNextState(int state) override;
    void MenusUpdate() override;
    void MenusRenderEmbeddedGraphic() override;
    void MenusDrawCreditsAndFade() override;
    bool MenusFrameWouldRepeat(int64_t nowUs, float panTolerance, bool driftOverShare) override;
    void MenusSetQuitting() override;
    int MenusTableChosen() override;
    void MenusUpdateLoginButton() override;
    void MenusPauseIfPlaying() override;

    // The saved last table becomes the current table id (checked: 0 when it is not a table id).
    int SaveLastTableId() override;
    // With the options, to the backup file while the backup flag is set, nothing while saving is
    // disabled.
    int SaveWriteProgress() override;
    void SaveWhatIsOwed() override;
    // Releases the loaded table at exit.
    void TableUnloadAndDestroy() override;
    int TableId() override;

    // Until the online services create theirs, the front end's stand-in leaderboard worker.
    void OnlineCreateLeaderboard() override;

    // The state reset before the run loop: the tables' order by title is built.
    void ResetAppStateVariables() override;
    // The room and bulb brightness in force, for the save data.
    void MenusBrightness(uint8_t* room, uint8_t* bulb) override;
    // The shaker on and the gold cabinet off, before the run loop starts.
    void ResetGameOptionVariables() override;
};

// Connects the GUI manager and the UI-file keywords to the menus (done by MenusCreate; tests
// call it on their own).
void MenuLayers_InstallGuiHooks();
// Gives the table's displays the menus' HUD container and the current menu state (part of
// MenuLayers_InstallTableLinks).
void MenuLayers_InstallTableHudLink();

// Connects the table at play: registers the playfield objects' classes, and installs the
// table core's entries into the menu manager and the services that the objects, the balls and
// the play camera take from the controls, the player records and the menus (done by
// MenusCreate; tests call it on their own). Remove puts the entries back to their stand-ins.
void MenuLayers_InstallTableLinks();
void MenuLayers_RemoveTableLinks();
