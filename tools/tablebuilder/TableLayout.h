#pragma once

// The layout description of a demo table (data/tables/<Name>/layout.txt) as the table builder
// reads it. One statement per line, words separated by blanks, '#' starts a comment. Lengths are
// playfield units (a ball is 144 across); x runs from -width/2 (left) to width/2, y from -length/2
// (the flippers' end) to length/2; angles are degrees about z, 0 along +y, counter-clockwise.

#include <cstdint>
#include <string>
#include <vector>

namespace table_layout {

// A wall statement's slabs are this thick, centred on the line through its points.
constexpr float kWallThickness = 40.0f;

struct Point {
    float x = 0.0f, y = 0.0f;
};

struct LampRef {
    int group = -1; // -1: none
    int number = 0;
};

// A lamp of a lamp group: an insert on the playfield (or on the backbox strip when it has no
// place of its own).
struct Lamp {
    int group = 0;
    int number = 0;
    bool placed = false;
    Point at;
    uint8_t colour[3] = {255, 220, 120};
};

enum class Kind {
    Wall,      // polyline of slabs (points, height)
    Post,      // round post (at, radius)
    Flipper,   // side, at (hinge), rest angle, stroke, length
    Plunger,   // at (rod tip), lane exit trigger (point)
    Drain,     // box between two points across the outhole
    Slingshot, // the kicking side from a to b (switch, solenoid)
    Bumper,    // pop bumper (at, radius, switch, solenoid, lamp)
    Rubber,    // passive rubber post that scores (at, radius, switch)
    Target,    // stand-up target (at, angle, switch)
    DropTile,  // drop target (at, angle, switch, reset solenoid, drop solenoid)
    Rollover,  // proximity switch (at, switch)
    Kickout,   // kick-out hole (at, switch, solenoid, eject velocity in m/s)
    Backglass, // the backglass picture's object "VisibleBackglass" (at, texture package and item)
};

struct Object {
    Kind kind = Kind::Wall;
    std::string name;
    std::vector<Point> points; // walls; a, b of slingshots and drains
    Point at;
    float radius = 0.0f;
    float height = 0.0f;
    float angle = 0.0f;
    float stroke = 0.0f;
    float length = 0.0f;
    bool left = true;
    int switchNumber = -1;
    int solenoid = -1;
    int solenoid2 = -1;
    LampRef lamp;
    Point eject;               // kick-out: eject velocity (x, y) in m/s; plunger: exit trigger
    int package = 0, item = 0; // backglass texture
    int coils[2] = {0, 0};     // flipper: the machine's two coils that move it (0: none)
};

// A generated picture at a package item: a style word, its size and its title text.
struct Picture {
    int package = 0;
    int item = 0;
    std::string style; // backglass, reels, plate, ball1..ball5, strip, column, special, flyer
    int width = 64, height = 64;
    struct Window {
        int x, y, w, h;
    };
    std::vector<Window> reels; // a backglass's windows for the score reels (pixels)
    Window title{};            // where a backglass's title goes (width 0: beside the reels)
};

// A synthesised sound at a package item: a chime (a decaying tone), a bell, a thump or a buzz.
struct Sound {
    int package = 0;
    int item = 0;
    std::string wave; // chime, bell, thump, buzz, noise
    float frequency = 440.0f;
    int milliseconds = 300;
};

// A sound of the machine's sound board: the sample its command plays, on a channel of the board.
struct MachineSound {
    int command = 0;
    std::string wave;
    float frequency = 440.0f;
    int milliseconds = 300;
    int channel = 0;
};

// A display text of the machine's status (the definition's "DMDDisplayList"): the table core
// follows the machine's state by finding the text in its RAM.
struct StatusText {
    std::string name; // GameOver, EnterInitials, Tilt, ...
    std::string text;
};

// A table whose rules are a program of our own, run on an emulated machine board: a WPC program
// that the builder assembles ("machine WPC SOURCE SIZE"), or a program of any board whose ROM
// images are made elsewhere ("machine BOARD roms"): each ROM image the table's class needs is then
// the file rom_P_I.bin (package P, item I) beside the manifest, which its maker puts there before
// the package is packed (the soak's tables of each board family).
struct Machine {
    std::string generation; // "WPC", or the board of a machine whose ROMs are made elsewhere
    std::string program;    // its assembly source, relative to the layout's folder (empty: roms)
    uint32_t romSize = 0;   // bytes of the ROM image (the program in its fixed top 32 KiB)
    bool dotDisplay = true; // the machine shows a dot-matrix display ("display none": none shown)
    uint32_t statusAddress = 0;
    std::vector<StatusText> statusTexts;
    int troughEject = -1;            // the trough's eject solenoid
    std::vector<int> troughSwitches; // one per ball, closed while a ball lies on it
    int tiltSwitch = -1;
    std::vector<MachineSound> sounds;
};

// The instructions' pages: each shows a place of the playfield, teaches goals (ids 0 to 9) and
// holds a text; the chapters group them.
struct InstructionPage {
    Point at;
    std::vector<int> goals;
    std::string text;
};
struct InstructionChapter {
    std::string title;
    std::vector<InstructionPage> pages;
};

struct Layout {
    std::string folder; // the layout file's folder
    std::string name;   // the machine's word: T<name>.rez, T<name>_Enums.csv
    std::string title;
    int tableId = 0;
    int package = 0; // the table's own package (entry 1: the definition)
    float width = 2400.0f, length = 4800.0f;
    float gravity = 9.81f; // m/s^2
    float slope = 6.5f;    // degrees: the playfield's top (+y) is that much higher than its front
    int ballsPerGame = 3;
    Point ballStart;
    int leftFlipperButton = 1, rightFlipperButton = 3;
    uint64_t highScores[5] = {150000, 120000, 90000, 60000, 30000};
    uint8_t floorColour[3] = {40, 70, 140};
    uint8_t accentColour[3] = {230, 180, 40};
    std::vector<Object> objects;
    std::vector<Lamp> lamps;
    std::vector<Picture> pictures;
    std::vector<Sound> sounds;
    // Lamps, switches and solenoids are numbered as the machine's program drives them.
    Machine machine;
    std::vector<InstructionChapter> instructions;
};

// Reads a layout; false with a message (file:line: what) in *error.
bool ReadLayout(const std::string& path, Layout* layout, std::string* error);

} // namespace table_layout
