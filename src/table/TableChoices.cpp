/*
 * Answers the draws of a table load from the walk being followed, else from the preferred value,
 * else at random. A walk goes round Follow, the load, Stop and Advance: Draw records what the load
 * took, and Advance turns that record into forced first picks for the next load.
 */
#include "table/TableChoices.h"

#include "engine/Random.h"

namespace table_choices {

TableChoiceWalk* gFollowed = nullptr;

} // namespace table_choices

int TableChoice_Draw(int count, uint32_t among, int preferred) {
    // A draw with one choice or none returns before the walk sees it, so it takes no place in the
    // sequence.
    if (count <= 1) return 0;
    if (table_choices::gFollowed) return table_choices::gFollowed->Draw(count, among, preferred);
    if (preferred >= 0) return preferred < count ? preferred : count - 1;
    return RandomNext() % count;
}

void TableChoiceWalk::Follow() {
    mDrawn.clear();
    table_choices::gFollowed = this;
}

void TableChoiceWalk::Stop() {
    if (table_choices::gFollowed == this) table_choices::gFollowed = nullptr;
    ++mLoads;
}

int TableChoiceWalk::Draw(int count, uint32_t among, int preferred) {
    const size_t place = mDrawn.size();
    int pick = place < mForced.size() ? mForced[place] : preferred;
    // This also turns the -1 of no preference into the first choice.
    if (pick < 0 || pick >= count) pick = 0;
    mDrawn.push_back({among, count, pick});
    return pick;
}

bool TableChoiceWalk::Advance() {
    // What this load took, then each pick of its draws that no load took nor waits for.
    for (size_t place = 0; place < mDrawn.size(); ++place)
        mSeen.insert({place, mDrawn[place].among, mDrawn[place].count, mDrawn[place].pick});
    // Needs the loop above to have finished, or the load's own picks would be queued again. Two
    // draws of 2 that both picked 0 queue {1} and {0, 1}.
    for (size_t place = 0; place < mDrawn.size(); ++place) {
        const Drawn& d = mDrawn[place];
        for (int pick = 0; pick < d.count; ++pick) {
            if (!mSeen.insert({place, d.among, d.count, pick}).second) continue;
            std::vector<int> picks;
            for (size_t before = 0; before < place; ++before) picks.push_back(mDrawn[before].pick);
            picks.push_back(pick);
            mQueue.push_back(std::move(picks));
        }
    }
    if (mQueue.empty()) return false;
    mForced = std::move(mQueue.front());
    mQueue.erase(mQueue.begin());
    return true;
}
