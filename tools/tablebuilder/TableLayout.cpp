/*
 * Turns a table's layout text into a Layout, one statement to a line, the first word naming the
 * statement. ReadLayout splits each line into words and passes them to ReadStatement, which
 * handles the table-wide statements and hands any other first word to ReadObject. Both take their
 * values in order from a shared Line, which remembers a missing or malformed word, so values are
 * read without a test after each one and ReadLayout judges the line once at its end. The first
 * error stops the reading with the path, line number and reason. Rules that span several
 * statements are checked after the last line, so those statements may come in any order.
 */
#include "TableLayout.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace table_layout {

namespace {

// A cursor over one statement's words. It starts at 1 because words[0] is the statement's keyword.
// Once failed is set it stays set, and the readers then give empty or zero values, so a caller may
// keep reading and check at the end.
struct Line {
    std::vector<std::string> words;
    size_t next = 1;
    bool failed = false;

    bool More() const { return next < words.size(); }
    const std::string& Word() {
        // Word returns a reference, so running out of words needs a string that outlives the call.
        static const std::string kEmpty;
        if (!More()) {
            failed = true;
            return kEmpty;
        }
        return words[next++];
    }
    float Float() {
        const std::string& w = Word();
        if (failed) return 0.0f;
        // strtof sets errno on overflow but does not clear it, so a stale value from earlier would
        // otherwise count as a failure here.
        errno = 0;
        char* end = nullptr;
        const float v = std::strtof(w.c_str(), &end);
        // The whole word must be the number: "12x" leaves end at the x and fails.
        if (errno != 0 || !end || *end != 0 || w.empty()) failed = true;
        return v;
    }
    int Int() {
        const std::string& w = Word();
        if (failed) return 0;
        errno = 0;
        char* end = nullptr;
        // Base 0 takes the base from the prefix: "0x1F" is 31, and a leading zero means octal, so
        // "010" is 8.
        const long v = std::strtol(w.c_str(), &end, 0);
        // The limits keep the value inside an int where long is wider.
        if (errno != 0 || !end || *end != 0 || w.empty() || v < -1000000000L || v > 1000000000L)
            failed = true;
        return int(v);
    }
    Point At() {
        // Two separate statements fix the order, x before y; as arguments of one call the two
        // reads could happen in either order.
        Point p;
        p.x = Float();
        p.y = Float();
        return p;
    }
    // "lamp G N" at the end of an object's line.
    LampRef OptionalLamp() {
        LampRef ref;
        // The word is taken only when it matches. Anything else stays unread, and ReadLayout then
        // reports it as extra words.
        if (More() && words[next] == "lamp") {
            ++next;
            ref.group = Int();
            ref.number = Int();
        }
        return ref;
    }
};

// Splits at white space, so runs of blanks vanish. A word that begins with # ends the line as a
// comment; a # inside a word is kept.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w) {
        if (w[0] == '#') break;
        words.push_back(w);
    }
    return words;
}

// Reads a part of the playfield, whose first value is its name, and appends it to the layout.
// False comes with a reason in *what. True does not mean the values were good: a missing or bad
// number shows only in l.failed, which ReadLayout checks.
bool ReadObject(Line& l, Layout* layout, std::string* what) {
    const std::string& key = l.words[0];
    Object o;
    o.name = l.Word();
    if (key == "wall") {
        o.kind = Kind::Wall;
        o.height = l.Float();
        while (l.More()) o.points.push_back(l.At());
        // The points run to the end of the line, so an odd count of coordinates fails: "0 0 100"
        // gives (0, 0), then an x of 100 whose y is missing, which sets failed. In the return, the
        // comma operator stores the message first and then yields false.
        if (o.points.size() < 2) return *what = "a wall needs two points or more", false;
    } else if (key == "post") {
        o.kind = Kind::Post;
        o.at = l.At();
        o.radius = l.Float();
    } else if (key == "flipper") {
        o.kind = Kind::Flipper;
        const std::string side = l.Word();
        if (side != "left" && side != "right") return *what = "flipper side is left or right", false;
        o.left = side == "left";
        o.at = l.At();
        o.angle = l.Float();
        o.stroke = l.Float();
        o.length = l.Float();
        // The coils are optional, but once the word is there both numbers must follow.
        if (l.More() && l.words[l.next] == "coils") {
            ++l.next;
            o.coils[0] = l.Int();
            o.coils[1] = l.Int();
        }
    } else if (key == "plunger") {
        o.kind = Kind::Plunger;
        o.at = l.At();
        o.eject = l.At();
        // Without this last number the solenoid keeps Object's default.
        if (l.More()) o.solenoid = l.Int();
    } else if (key == "drain") {
        o.kind = Kind::Drain;
        o.points.push_back(l.At());
        o.points.push_back(l.At());
        o.switchNumber = l.Int();
    } else if (key == "slingshot") {
        o.kind = Kind::Slingshot;
        o.points.push_back(l.At());
        o.points.push_back(l.At());
        o.switchNumber = l.Int();
        o.solenoid = l.Int();
    } else if (key == "bumper") {
        o.kind = Kind::Bumper;
        o.at = l.At();
        o.radius = l.Float();
        o.switchNumber = l.Int();
        o.solenoid = l.Int();
        o.lamp = l.OptionalLamp();
    } else if (key == "rubber") {
        o.kind = Kind::Rubber;
        o.at = l.At();
        o.radius = l.Float();
        o.switchNumber = l.Int();
    } else if (key == "target") {
        o.kind = Kind::Target;
        o.at = l.At();
        o.angle = l.Float();
        o.switchNumber = l.Int();
    } else if (key == "droptile") {
        o.kind = Kind::DropTile;
        o.at = l.At();
        o.angle = l.Float();
        o.switchNumber = l.Int();
        o.solenoid = l.Int();
        if (l.More()) o.solenoid2 = l.Int();
    } else if (key == "rollover") {
        o.kind = Kind::Rollover;
        o.at = l.At();
        o.switchNumber = l.Int();
    } else if (key == "kickout") {
        o.kind = Kind::Kickout;
        o.at = l.At();
        o.switchNumber = l.Int();
        o.solenoid = l.Int();
        o.eject = l.At();
    } else if (key == "backglass") {
        o.kind = Kind::Backglass;
        o.package = l.Int();
        o.item = l.Int();
    } else {
        return *what = "unknown statement '" + key + "'", false;
    }
    // A line with nothing but its keyword also ends here, since the missing name was read as an
    // empty string.
    if (o.name.empty() || o.name.find(',') != std::string::npos) return *what = "bad object name", false;
    for (const Object& other : layout->objects)
        if (other.name == o.name) return *what = "a second object named " + o.name, false;
    layout->objects.push_back(o);
    return true;
}

// Reads one statement into the layout. As in ReadObject, true still leaves l.failed and unread
// words for the caller to check. A missing number reads as 0, so a range check may report it
// first: "size 1000" has length 0 and is called too small.
bool ReadStatement(Line& l, Layout* layout, std::string* what) {
    const std::string& key = l.words[0];
    if (key == "table") {
        layout->name = l.Word();
        layout->tableId = l.Int();
        layout->package = l.Int();
        // Zero must be refused, because ReadLayout takes a package of 0 as the sign that no table
        // statement was read.
        if (layout->package <= 0 || layout->package > 0x7FFF) return *what = "bad package number", false;
    } else if (key == "title") {
        // Cleared first, so a second title replaces the earlier one instead of adding to it.
        layout->title.clear();
        while (l.More()) layout->title += (layout->title.empty() ? "" : " ") + l.Word();
    } else if (key == "size") {
        layout->width = l.Float();
        layout->length = l.Float();
        if (layout->width < 500.0f || layout->length < 500.0f)
            return *what = "the playfield is too small", false;
    } else if (key == "gravity") {
        layout->gravity = l.Float();
        layout->slope = l.Float();
        if (layout->gravity <= 0.0f || layout->slope < 0.0f || layout->slope >= 45.0f)
            return *what = "gravity in m/s^2 above 0, slope 0 to 45 degrees", false;
    } else if (key == "balls") {
        layout->ballsPerGame = l.Int();
        if (layout->ballsPerGame != 3 && layout->ballsPerGame != 5)
            return *what = "balls per game is 3 or 5", false;
    } else if (key == "chapter") {
        InstructionChapter chapter;
        while (l.More()) chapter.title += (chapter.title.empty() ? "" : " ") + l.Word();
        if (chapter.title.empty() || chapter.title.size() > 63 || chapter.title.find(',') != std::string::npos)
            return *what = "a chapter's title: 1 to 63 characters, no comma", false;
        // The pages that follow go to the chapter added last, so the order of chapter and page
        // lines matters.
        layout->instructions.push_back(chapter);
    } else if (key == "page") {
        // page X Y GOALS TEXT: GOALS the goals it teaches (1 to 10, joined by commas) or "-".
        if (layout->instructions.empty()) return *what = "a page before its chapter", false;
        InstructionPage page;
        page.at = l.At();
        const std::string goals = l.Word();
        if (goals != "-") {
            std::stringstream list(goals);
            std::string goal;
            // Goals count from 1 in the file and from 0 in the layout: "1,3" is stored as 0 and 2.
            // An empty piece, as in "1,,3", converts to 0 and is refused.
            while (std::getline(list, goal, ',')) {
                char* end = nullptr;
                const long g = std::strtol(goal.c_str(), &end, 10);
                if (!end || *end != 0 || g < 1 || g > 10) return *what = "a page's goals are 1 to 10", false;
                page.goals.push_back(int(g) - 1);
            }
        }
        while (l.More()) page.text += (page.text.empty() ? "" : " ") + l.Word();
        if (page.text.empty() || page.text.size() > 255 || page.text.find('"') != std::string::npos)
            return *what = "a page's text: 1 to 255 characters, no double quote", false;
        layout->instructions.back().pages.push_back(page);
    } else if (key == "ballstart") {
        layout->ballStart = l.At();
    } else if (key == "buttons") {
        layout->leftFlipperButton = l.Int();
        layout->rightFlipperButton = l.Int();
    } else if (key == "highscores") {
        // Takes exactly as many scores as the layout holds: fewer sets failed, more are left over
        // as extra words.
        for (uint64_t& s : layout->highScores) s = uint64_t(l.Int());
    } else if (key == "colours") {
        for (uint8_t& c : layout->floorColour) c = uint8_t(l.Int());
        for (uint8_t& c : layout->accentColour) c = uint8_t(l.Int());
    } else if (key == "lamp") {
        Lamp lamp;
        lamp.group = l.Int();
        lamp.number = l.Int();
        if (lamp.group < 0 || lamp.group > 7 || lamp.number < 0 || lamp.number > 127)
            return *what = "lamp group 0 to 7, number 0 to 127", false;
        // Stopping at a failure keeps the message right. In "at 100 colour 255 0 0" the y takes
        // the word "colour" and fails; going on would blame 255 as an unknown lamp word.
        while (!l.failed && l.More()) {
            const std::string& w = l.Word();
            if (w == "at") {
                lamp.at = l.At();
                // Tells a lamp given a position from one without, which its coordinates alone
                // could not.
                lamp.placed = true;
            } else if (w == "colour") {
                for (uint8_t& c : lamp.colour) c = uint8_t(l.Int());
            } else {
                return *what = "unknown lamp word '" + w + "'", false;
            }
        }
        // Group and number together identify a lamp, so the same number may appear in two groups.
        for (const Lamp& other : layout->lamps)
            if (other.group == lamp.group && other.number == lamp.number)
                return *what = "a lamp given twice", false;
        layout->lamps.push_back(lamp);
    } else if (key == "picture") {
        Picture p;
        p.package = l.Int();
        p.item = l.Int();
        p.style = l.Word();
        p.width = l.Int();
        p.height = l.Int();
        if (p.width < 1 || p.height < 1 || p.width > 1024 || p.height > 1024)
            return *what = "bad picture size", false;
        // "title X Y W H": the box of the title, clear of what the table draws over the picture.
        if (l.More() && l.words[l.next] == "title") {
            ++l.next;
            // A braced list is evaluated from left to right, so the four reads keep the order x,
            // y, width, height.
            p.title = {l.Int(), l.Int(), l.Int(), l.Int()};
            if (l.failed || p.title.w < 1 || p.title.h < 1)
                return *what = "a title needs its x, y, width and height", false;
        }
        // "reels X1 .. Xn Y W H": the windows the score reels show through.
        if (l.More() && l.words[l.next] == "reels") {
            ++l.next;
            std::vector<int> values;
            while (l.More()) values.push_back(l.Int());
            if (values.size() < 4 || l.failed)
                return *what = "reels need each window's x, then y, width and height", false;
            // The last three values are shared by the windows and those before them are each an x:
            // "reels 10 60 110 20 40 50" gives three windows at x 10, 60 and 110, each with y 20,
            // width 40 and height 50.
            const int y = values[values.size() - 3], w = values[values.size() - 2], h = values.back();
            for (size_t i = 0; i + 3 < values.size(); ++i) p.reels.push_back({values[i], y, w, h});
        }
        layout->pictures.push_back(p);
    } else if (key == "machine") {
        Machine& m = layout->machine;
        m.generation = l.Word();
        const std::string program = l.Word();
        // Returning here leaves program and romSize untouched and accepts any generation; the
        // checks below concern a program to assemble.
        if (program == "roms" && !l.More()) return true; // its ROM images come from elsewhere
        if (m.generation != "WPC") return *what = "a program to assemble is WPC's", false;
        m.program = program;
        m.romSize = uint32_t(l.Int());
        // A bank is 0x4000 bytes (16384): 49152 is three banks and passes, 40960 is two and a half
        // and does not.
        if (m.romSize < 0x8000 || m.romSize % 0x4000 != 0)
            return *what = "the ROM size is 32 KiB or more, whole banks", false;
    } else if (key == "display") {
        const std::string kind = l.Word();
        if (kind != "dot" && kind != "none") return *what = "the display is dot or none", false;
        layout->machine.dotDisplay = kind == "dot";
    } else if (key == "statustext") {
        Machine& m = layout->machine;
        const int address = l.Int();
        // Each statustext line repeats the address and must agree with the first; a stored 0 means
        // none has been given yet.
        if (address <= 0 || address > 0xFFFF ||
            (m.statusAddress != 0 && uint32_t(address) != m.statusAddress))
            return *what = "one status text address, $0001 to $FFFF", false;
        m.statusAddress = uint32_t(address);
        StatusText t;
        t.name = l.Word();
        while (l.More()) t.text += (t.text.empty() ? "" : " ") + l.Word();
        if (t.text.empty() || t.text.find('"') != std::string::npos || t.text.size() > 63)
            return *what = "a status text of 1 to 63 characters without quotes", false;
        m.statusTexts.push_back(t);
    } else if (key == "trough") {
        Machine& m = layout->machine;
        m.troughEject = l.Int();
        while (l.More()) m.troughSwitches.push_back(l.Int());
        // Switches add to the machine's list, so the limit counts those of an earlier trough line
        // too.
        if (m.troughSwitches.empty() || m.troughSwitches.size() > 6)
            return *what = "a trough of 1 to 6 switches", false;
    } else if (key == "tilt") {
        layout->machine.tiltSwitch = l.Int();
    } else if (key == "machinesound") {
        MachineSound s;
        s.command = l.Int();
        s.wave = l.Word();
        s.frequency = l.Float();
        s.milliseconds = l.Int();
        s.channel = l.Int();
        if (s.command < 1 || s.command > 4095) return *what = "a sound command from 1 to 4095", false;
        if (s.milliseconds < 1 || s.milliseconds > 10000) return *what = "bad sound length", false;
        if (s.channel < 0 || s.channel > 11) return *what = "a sound channel from 0 to 11", false;
        layout->machine.sounds.push_back(s);
    } else if (key == "sound") {
        Sound s;
        s.package = l.Int();
        s.item = l.Int();
        s.wave = l.Word();
        s.frequency = l.Float();
        s.milliseconds = l.Int();
        if (s.milliseconds < 1 || s.milliseconds > 10000) return *what = "bad sound length", false;
        layout->sounds.push_back(s);
    } else {
        // ReadObject also reports a keyword that neither function knows.
        return ReadObject(l, layout, what);
    }
    return true;
}

} // namespace

// Reads the file at path into *layout, returning false with *error set at the first fault.
// Statements append to the layout's lists and are checked against what is already there, so pass a
// fresh Layout; after a failure it holds whatever was read up to then.
bool ReadLayout(const std::string& path, Layout* layout, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the file.
        ++number;
        Line l;
        l.words = Split(text);
        // This also guarantees that words[0] exists for ReadStatement and ReadObject.
        if (l.words.empty()) continue;
        std::string what;
        const bool ok = ReadStatement(l, layout, &what);
        // A statement is good when it was accepted, each value could be read and no word is left.
        // A specific reason in what takes precedence over the two general ones.
        if (!ok || l.failed || l.More()) {
            if (what.empty()) what = l.failed ? "missing or bad value" : "extra words";
            *error = path + ":" + std::to_string(number) + ": " + what;
            return false;
        }
    }
    if (layout->name.empty() || layout->package == 0) {
        *error = path + ": no 'table' statement";
        return false;
    }
    // Done after the last line, so it does not matter whether title comes before or after table.
    if (layout->title.empty()) layout->title = layout->name;
    const Machine& m = layout->machine;
    if (m.generation.empty() && (!m.statusTexts.empty() || !m.troughSwitches.empty() || !m.sounds.empty())) {
        *error = path + ": status texts, a trough and machine sounds need a 'machine' statement";
        return false;
    }
    if (!m.generation.empty() && m.troughSwitches.empty()) {
        *error = path + ": a machine needs its 'trough'";
        return false;
    }
    // A WPC machine numbers its lamps column x 10 + row, both 1 to 8.
    for (const Lamp& lamp : layout->lamps) {
        // Lamp 38 is column 3, row 8. Lamp 40 has row 0 and lamp 91 has column 9, so both are
        // refused, though the lamp statement itself allows 0 to 127.
        const int column = lamp.number / 10, row = lamp.number % 10;
        if (m.generation == "WPC" && (column < 1 || column > 8 || row < 1 || row > 8)) {
            *error = path + ": lamp " + std::to_string(lamp.number) + " is not a WPC lamp (11 to 88)";
            return false;
        }
    }
    // "demo/table.txt" gives the folder "demo"; a path without a slash gives the current folder.
    const size_t slash = path.find_last_of('/');
    layout->folder = slash == std::string::npos ? "." : path.substr(0, slash);
    return true;
}

} // namespace table_layout
