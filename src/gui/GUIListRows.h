#pragma once

#include <cstddef>

class GUILeftRightScroll;
class GUITextLabel;

// The rows of a list filled from data: row 0 of the UI file is the template of every row (a text
// label with its nested labels), later rows are copies of it made as they are needed.

// Row i of the list; for i at or past the end of the rows a copy of row 0 is made (on the OBJECT
// heap), given the list as parent and appended to its items and children. Null when the list has
// no rows, row 0 is not a text label, or i is more than one past the end.
GUITextLabel* GUIList_Row(GUILeftRightScroll* list, size_t i);
// Removes (and deletes) the rows from index count on.
void GUIList_KeepRows(GUILeftRightScroll* list, size_t count);
// Lays the rows out in the list's rectangle so that row k is in view: while rows 0 to k fit from
// the top, every row from the top (the rows past the bottom hidden); otherwise row k ends at the
// bottom edge with the rows before it stacked upward (hidden above the top edge) and the rows
// after it below the bottom, hidden. A negative k stands for the last row; a k past the last row
// is the last row.
void GUIList_LayoutAroundRow(GUILeftRightScroll* list, int k);
