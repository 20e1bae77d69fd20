#pragma once

struct BitmapHeader;
struct BitmapQuad;

// What the application's render passes call of the current table's displays (the program's
// game layers forward TableDrawHud, TableLighting, TableThirdScreenImage, TableThirdScreenRect
// and TableDrawPriorityListB here). Each does nothing without a current table.

// The table's HUD pass (its DrawHud: score display, countdowns, tilt meter, panels). The dot
// and segment display controls are children of the menus' HUD container and draw with the GUI.
void TableHud_Draw();
// The light levels and the dynamic lights of the frame (UpdateTableLighting). 1.
int TableHud_Lighting();
// The picture of the third screen (null: none) and its source rectangle.
BitmapHeader* TableHud_ThirdScreenImage();
void TableHud_ThirdScreenRect(BitmapQuad* quad);
// The backglass pass's draw list.
void TableHud_DrawPriorityListB();
