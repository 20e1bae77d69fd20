#pragma once

#include "engine/ResourceArchive.h"

class CPBTable;
class GUIControlBase;
struct BitmapHeader;
struct BitmapQuad;

// What the application's render passes call of the current table's lights and extra screens
// (the program's game layers forward TableLighting, TableThirdScreenImage, TableThirdScreenRect
// and TableDrawPriorityListB here; TableDrawHud goes to TableLayer_DrawHud). Each does nothing
// without a current table.

// The light levels and the dynamic lights of the frame (UpdateTableLighting). 1.
int TableHud_Lighting();
// The picture of the third screen (null: none) and its source rectangle.
BitmapHeader* TableHud_ThirdScreenImage();
void TableHud_ThirdScreenRect(BitmapQuad* quad);
// The backglass pass's draw list.
void TableHud_DrawPriorityListB();

// The display control of the HUD set-up for a table: kind 2 a dot-matrix control on the picture
// package, kind 1 a segment display with the segment package and the table's "Display" row
// (cells and panel picture); null for another kind or without a table. The caller names it and
// adds it to the HUD container, which owns it.
GUIControlBase* TableHud_CreateDisplay(CPBTable* table, int kind, RSID package);
// The segment package of a table id (the HUD set-up loads it under "LCD HUD"), and the picture
// package of its dot-matrix display.
RSID TableHud_SegmentPackage(int tableId);
RSID TableHud_DotPackage(int tableId);
