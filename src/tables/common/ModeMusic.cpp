/*
 * Filters music commands through a stack of running modes, so that ending the top mode brings back
 * the music below it, or the background when none is left.
 */
#include "tables/common/ModeMusic.h"

#include <algorithm>

int ModeMusicStack::Filter(const ModeMusicRules& rules, int command) {
    int c = command;
    if (rules.silenced && rules.silenced(c)) c = 0;
    int answer = c;
    const auto popped = [this] { return stack.empty() ? background : stack.back(); };
    if (rules.background && rules.background(c)) {
        background = c;
        // Background music chosen during a mode is only remembered, and plays once the stack
        // empties.
        answer = stack.empty() ? c : 0;
    } else if (rules.modeStart && rules.modeStart(c)) {
        // A mode started again moves to the top instead of being stacked twice.
        stack.erase(std::remove(stack.begin(), stack.end(), c), stack.end());
        stack.push_back(c);
    } else if (rules.modeEnd && rules.modeEnd(c)) {
        if (stack.empty()) {
            answer = 0;
        } else if (stack.back() == c - 1 || c == rules.popsAny) {
            stack.pop_back();
            answer = popped();
        } else {
            // A mode ending below the top leaves silently, as its music is not the one playing.
            if (auto it = std::find(stack.begin(), stack.end(), c - 1); it != stack.end()) stack.erase(it);
            answer = 0;
        }
    }
    return rules.neverPlayed && answer == rules.neverPlayed ? 0 : answer;
}
