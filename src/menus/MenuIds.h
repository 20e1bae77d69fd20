#pragma once

#include "engine/ResourceArchive.h"

#include <cstdint>

// The menu ids of the front end: the states of the menu manager. Every screen of the front end,
// the in-game menus and the playing state itself are one id each; -1 is no menu.
enum MenuType : int32_t {
    MENU_TYPE_NONE = -1,
    MENU_TYPE_LICENSE_INFO = 0,
    MENU_TYPE_MISSION = 1,
    MENU_TYPE_LOGIN = 2,
    MENU_TYPE_TITLE = 3,
    MENU_TYPE_MAIN_MENU_SCROLL = 4,
    MENU_TYPE_COMING_SOON = 5,
    MENU_TYPE_CHALLENGE_LOAD = 6,
    MENU_TYPE_CHALLENGE_START = 7,
    MENU_TYPE_CHALLENGE_TABLE = 8,
    MENU_TYPE_CHALLENGE_RESULT = 9,
    MENU_TYPE_SCREEN_10 = 10,
    MENU_TYPE_OPTIONS = 11,
    MENU_TYPE_LEADERBOARDS = 12,
    MENU_TYPE_SCREEN_13 = 13,
    MENU_TYPE_CREDITS = 14,
    MENU_TYPE_KEY_BINDINGS = 15,
    MENU_TYPE_SCREEN_16 = 16,
    MENU_TYPE_GAME_SETUP = 17,
    MENU_TYPE_TABLE_MENU = 18,
    MENU_TYPE_TABLE_SUB_MENU = 19,
    MENU_TYPE_INSTRUCTION_CHAPTERS = 20,
    MENU_TYPE_INSTRUCTIONS = 21,
    MENU_TYPE_HIGH_SCORES = 22,
    MENU_TYPE_EXTRAS = 23,
    MENU_TYPE_HELP_AND_OPTIONS = 24,
    MENU_TYPE_TABLE_GOALS = 25,
    MENU_TYPE_GOALS_SELECT = 26,
    MENU_TYPE_FLYER = 27,
    MENU_TYPE_TABLE_HISTORY = 28,
    MENU_TYPE_LEADERBOARDS_ALT = 29,
    MENU_TYPE_HOW_TO_PLAY = 30,
    MENU_TYPE_SETTINGS = 31,
    MENU_TYPE_UNLOCKABLES = 32,
    MENU_TYPE_QUIT_CONFIRM = 33,
    MENU_TYPE_PLAYER_TURN = 34,
    MENU_TYPE_ENTER_NAME = 35,
    MENU_TYPE_GAME_OVER_SCORES = 36,
    MENU_TYPE_FINAL_SCORE_NOTICE_A = 37,
    MENU_TYPE_FINAL_SCORE_NOTICE_B = 38,
    MENU_TYPE_POST_SCORE = 39,
    MENU_TYPE_PAUSE = 40,
    MENU_TYPE_GENERIC_OVERLAY = 41,
    MENU_TYPE_SCREEN_42 = 42,
    MENU_TYPE_SCREEN_43 = 43,
    MENU_TYPE_PRIVACY_POLICY = 44,
    MENU_TYPE_USER_AGREEMENT = 45,
    MENU_TYPE_FACEBOOK_PREVIEW = 46,
    MENU_TYPE_ONLINE = 47,
    MENU_TYPE_ONLINE_CUSTOM_GAME = 48,
    MENU_TYPE_ONLINE_SEARCH = 49,
    MENU_TYPE_ONLINE_CREATE_GAME = 50,
    MENU_TYPE_ONLINE_LOBBY = 51,
    MENU_TYPE_SCREEN_52 = 52,
    MENU_TYPE_SCREEN_53 = 53,
    MENU_TYPE_SCREEN_54 = 54,
    MENU_TYPE_TOURNAMENTS = 55,
    MENU_TYPE_FIND_TOURNAMENT = 56,
    MENU_TYPE_SCREEN_57 = 57,
    MENU_TYPE_HOST_TOURNAMENT = 58,
    MENU_TYPE_TOURNAMENT_CREATED = 59,
    MENU_TYPE_TOURNAMENT_TABLES = 60,
    MENU_TYPE_TOURNAMENT_PLAY = 61,
    MENU_TYPE_TOURNAMENT_CARD = 62,
    MENU_TYPE_SCREEN_63 = 63,
    MENU_TYPE_SCREEN_64 = 64,
    MENU_TYPE_NEWS = 65,
    MENU_TYPE_COIN_DOOR_1 = 66,
    MENU_TYPE_COIN_DOOR_2 = 67,
    MENU_TYPE_COIN_DOOR_3 = 68,
    MENU_TYPE_COIN_DOOR_4 = 69,
    MENU_TYPE_OPERATOR_MENU = 71,
    MENU_TYPE_TABLE_VIEW = 72,
    MENU_TYPE_TABLE_HELP = 73,
    MENU_TYPE_MAIN_MENU = 74,
    MENU_TYPE_HOF_SUMMARY = 75,
    MENU_TYPE_TABLE_SELECT = 76,
    MENU_TYPE_MANAGE_TABLES = 77,
    MENU_TYPE_TOURNAMENT_TABLE_SELECT = 78,
    MENU_TYPE_CONTROLS = 79,
    MENU_TYPE_CUSTOM_CONTROLS = 80,
    MENU_TYPE_VIDEOS = 87,
    MENU_TYPE_VIDEO_CHAPTERS = 88,
    MENU_TYPE_VIDEOS_SUB_A = 89,
    MENU_TYPE_VIDEOS_SUB_B = 90,
    MENU_TYPE_DIP_SWITCHES = 91,
    MENU_TYPE_EMAIL_LOGIN = 92,
    MENU_TYPE_SOUND = 93,
    MENU_TYPE_COINS = 99,
    MENU_TYPE_TOURNAMENT_LIST = 100,
    MENU_TYPE_CREDITS_TABLE_1 = 101,
    MENU_TYPE_CREDITS_TABLE_2 = 102,
    MENU_TYPE_CREDITS_TABLE_3 = 103,
    MENU_TYPE_CREDITS_TABLE_4 = 104,
    MENU_TYPE_CREDITS_TABLE_5 = 105,
    MENU_TYPE_GAMEPLAY_MENU = 106,
    MENU_TYPE_SCREEN_107 = 107,
    MENU_TYPE_TILT_SETTINGS = 108,
    MENU_TYPE_CHALLENGE_INFO = 109,
    MENU_TYPE_WELCOME = 112,
    MENU_TYPE_SCREEN_113 = 113,
    MENU_TYPE_HEAD_TO_HEAD = 114,
    MENU_TYPE_TABLE_OVERLAY = 115,
    MENU_TYPE_TABLE_OF_MONTH_SELECT = 116,
    MENU_TYPE_DATA_MANAGEMENT = 117,
    MENU_TYPE_HELP_OPTIONS_OVERLAY = 118,
    MENU_TYPE_CREDITS_OVERLAY = 119,
    MENU_TYPE_CAMERA_SETTINGS = 120,
    MENU_TYPE_LOGIN_CHOICE = 121,
    MENU_TYPE_LEGAL_NOTICE = 122,
    MENU_TYPE_SCREEN_SETUP = 123,
    MENU_TYPE_SCREEN_125 = 125,
    MENU_TYPE_FRIENDS = 126,
    MENU_TYPE_PLAY_TABLE = 129,
};

constexpr int kMenuTypeCount = 130; // ids 0 to 129

// The landscape screen resource of each menu id (0: the menu has no screen of its own). The
// portrait screen of a menu is the next resource.
constexpr RSID kMenuScreenRsids[kMenuTypeCount] = {
    8001, 8003, 8005, 8007, 8009, 8011, 8017, 8099, 8101, 8103, // 0 - 9
    8105, 8013, 8043, 8045, 8047, 8049, 8027, 8029, 8031, 8033, // 10 - 19
    8025, 8023, 8035, 8037, 8051, 8053, 8055, 8057, 8059, 8043, // 20 - 29
    8063, 8065, 8067, 8069, 8071, 8073, 8077, 8079, 8081, 8083, // 30 - 39
    8041, 8087, 8089, 8091, 8095, 8097, 8107, 8108, 8110, 8112, // 40 - 49
    8114, 8116, 8118, 8120, 8015, 8122, 8124, 8126, 8128, 8130, // 50 - 59
    8132, 8134, 8136, 8138, 8140, 8142, 8144, 8146, 8148, 8150, // 60 - 69
    0,    8154, 8156, 8158, 8160, 8162, 8164, 8166, 8168, 8170, // 70 - 79
    8172, 0,    0,    0,    0,    0,    0,    8186, 8188, 8190, // 80 - 89
    8192, 8194, 8196, 8198, 0,    0,    0,    0,    0,    8210, // 90 - 99
    8270, 8212, 8214, 8216, 8218, 8220, 8226, 8228, 8230, 8232, // 100 - 109
    0,    0,    8238, 8240, 8242, 8244, 8246, 8248, 8250, 8252, // 110 - 119
    8254, 0,    8264, 8266, 0,    8256, 8262, 0,    0,    0,    // 120 - 129
};

// The UI file of the heads-up display's buttons (landscape; portrait is the next resource).
constexpr RSID kHudButtonsScreenRsid = 8268;

// Screen kinds by resource: the title's pair is a splash screen, the coin doors' a coin-door
// screen, the videos screens their own classes, every other resource a component screen.
constexpr RSID kTitleScreenRsid = 8007;
constexpr RSID kCoinDoorFirstRsid = 8144, kCoinDoorLastRsid = 8151;
constexpr RSID kVideosScreenRsid = 8186;
constexpr RSID kVideosSubARsid = 8190, kVideosSubBRsid = 8192;

// Front-end modes: the kind of menu a table was chosen from, where ReturnToMenus goes back to.
enum FrontEndMode : int32_t {
    kFrontEndMainMenu = 0,
    kFrontEndTableSelect = 2,
    kFrontEndTournaments = 3,
};

// True for 0 to 129.
inline bool IsMenuId(int id) {
    return id >= 0 && id < kMenuTypeCount;
}

// The screen resource a menu opens: the landscape resource, the next one in portrait; 0 for a
// menu without a screen (in either orientation).
inline RSID MenuScreenRsid(int id, int landscape) {
    if (!IsMenuId(id)) return 0;
    const RSID rsid = kMenuScreenRsids[id];
    return rsid != 0 && !landscape ? rsid + 1 : rsid;
}
