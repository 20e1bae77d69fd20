#pragma once

// Every choice a table's load draws from its data goes through here, and nowhere else: which of
// several attract-mode states the machine starts from, which variant of the machine plays (the
// ROM, states and NVRAM of a variant), and any pick a class adds later. Play draws at random, or
// as the setting the class passes says; the table check walks the choices instead (TableCheck.h):
// it loads the table again for every pick of every draw, so that a table is offered only when
// each choice its load can draw loads.
//
// A draw is told by its place in the load's sequence of draws and by what it picks among (the
// states of the standard variant are not those of the gold one). The walk loads first with the
// picks Play prefers (the class's setting, else the first), then, for each pick of a draw that no
// load took yet, once more with the picks before that draw as they were and that pick: every pick
// of every draw a load reached is loaded at least once.

#include <cstddef>
#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

// A pick among count choices (0 .. count - 1). While a walk is followed, the walk's pick; else
// `preferred` when it is 0 or more, else a random one. `among` tells what the draw picks among
// (the first of its resources, say), so that the walk tells apart two draws at one place.
int TableChoice_Draw(int count, uint32_t among, int preferred = -1);

class TableChoiceWalk {
public:
    // Draws follow this walk until Stop (one walk at a time): the next load's picks.
    void Follow();
    // Draws are the game's own again; what the load drew is kept for Advance.
    void Stop();
    // After a load that followed the walk: true with the picks of the next load set; false when
    // every pick of every draw was loaded.
    bool Advance();
    // The loads the walk ran so far.
    int Loads() const { return mLoads; }

    // One draw of the load that followed: called by TableChoice_Draw.
    int Draw(int count, uint32_t among, int preferred);

private:
    using Key = std::tuple<size_t, uint32_t, int, int>; // place, among, count, pick
    std::vector<int> mForced;                           // the picks of the next load's first draws
    struct Drawn {
        uint32_t among;
        int count, pick;
    };
    std::vector<Drawn> mDrawn; // what the load that follows now drew
    std::vector<std::vector<int>> mQueue;
    std::set<Key> mSeen; // taken by a load, or queued for one
    int mLoads = 0;
};
