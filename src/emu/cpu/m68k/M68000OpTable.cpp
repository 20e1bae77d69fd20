// 68000 opcode table: one row per instruction, size and effective-address form, in the group
// order the builder walks (irregular masks, 0xFF00, 0xF1F8, 0xFFF0, 0xF1FF, 0xFFF8, 0xFFFF), then
// the row of zeros that ends it. Cycles: 68000, 68010, 68EC020/68020.
#include "emu/cpu/m68k/M68000.h"
#include "emu/cpu/m68k/M68000Ops1.h"
#include "emu/cpu/m68k/M68000Ops2.h"

// clang-format off
const M68KOpcodeEntry M68KOpcodeTable[M68K_OPCODE_ROWS + 1] = {

    // irregular masks
    {&M68K_OpLine1010, 0xF000, 0xA000, {4, 4, 4}, 0}, // line 1010
    {&M68K_OpLine1111, 0xF000, 0xF000, {4, 4, 4}, 0}, // line 1111
    {&M68K_OpMoveq, 0xF100, 0x7000, {4, 4, 2}, 0}, // MOVEQ
    {&M68K_OpLine1111, 0xF180, 0xF080, {0, 0, 4}, 0}, // coprocessor branch
    {&M68K_OpLine1111, 0xF1C0, 0xF000, {0, 0, 4}, 0}, // coprocessor general
    {&M68K_OpLine1111, 0xF1C0, 0xF040, {0, 0, 4}, 0}, // coprocessor Scc/DBcc/TRAPcc

    // mask 0xFF00
    {&M68K_OpBraB, 0xFF00, 0x6000, {10, 10, 10}, 0}, // BRA.B
    {&M68K_OpBsrB, 0xFF00, 0x6100, {18, 18, 7}, 0}, // BSR.B
    {&M68K_OpBccB<2>, 0xFF00, 0x6200, {10, 8, 6}, 0}, // BHI.B
    {&M68K_OpBccB<3>, 0xFF00, 0x6300, {10, 8, 6}, 0}, // BLS.B
    {&M68K_OpBccB<4>, 0xFF00, 0x6400, {10, 8, 6}, 0}, // BHS.B
    {&M68K_OpBccB<5>, 0xFF00, 0x6500, {10, 8, 6}, 0}, // BLO.B
    {&M68K_OpBccB<6>, 0xFF00, 0x6600, {10, 8, 6}, 0}, // BNE.B
    {&M68K_OpBccB<7>, 0xFF00, 0x6700, {10, 8, 6}, 0}, // BEQ.B
    {&M68K_OpBccB<8>, 0xFF00, 0x6800, {10, 8, 6}, 0}, // BVC.B
    {&M68K_OpBccB<9>, 0xFF00, 0x6900, {10, 8, 6}, 0}, // BVS.B
    {&M68K_OpBccB<10>, 0xFF00, 0x6A00, {10, 8, 6}, 0}, // BPL.B
    {&M68K_OpBccB<11>, 0xFF00, 0x6B00, {10, 8, 6}, 0}, // BMI.B
    {&M68K_OpBccB<12>, 0xFF00, 0x6C00, {10, 8, 6}, 0}, // BGE.B
    {&M68K_OpBccB<13>, 0xFF00, 0x6D00, {10, 8, 6}, 0}, // BLT.B
    {&M68K_OpBccB<14>, 0xFF00, 0x6E00, {10, 8, 6}, 0}, // BGT.B
    {&M68K_OpBccB<15>, 0xFF00, 0x6F00, {10, 8, 6}, 0}, // BLE.B

    // mask 0xF1F8
    {&M68K_OpBtstDyn<M68K_EA_D>, 0xF1F8, 0x0100, {6, 6, 4}, 0}, // BTST Dn,D
    {&M68K_OpMovepW_ToReg, 0xF1F8, 0x0108, {16, 16, 12}, 0}, // MOVEP.W (d16,Ay),Dx
    {&M68K_OpBtstDyn<M68K_EA_AI>, 0xF1F8, 0x0110, {8, 8, 8}, 0}, // BTST Dn,AI
    {&M68K_OpBtstDyn<M68K_EA_PI>, 0xF1F8, 0x0118, {8, 8, 8}, 0}, // BTST Dn,PI
    {&M68K_OpBtstDyn<M68K_EA_PD>, 0xF1F8, 0x0120, {10, 10, 9}, 0}, // BTST Dn,PD
    {&M68K_OpBtstDyn<M68K_EA_DI>, 0xF1F8, 0x0128, {12, 12, 9}, 0}, // BTST Dn,DI
    {&M68K_OpBtstDyn<M68K_EA_IX>, 0xF1F8, 0x0130, {14, 14, 11}, 0}, // BTST Dn,IX
    {&M68K_OpBitDyn<1, M68K_EA_D>, 0xF1F8, 0x0140, {8, 8, 4}, 0}, // BCHG Dn,D
    {&M68K_OpMovepL_ToReg, 0xF1F8, 0x0148, {24, 24, 18}, 0}, // MOVEP.L (d16,Ay),Dx
    {&M68K_OpBitDyn<1, M68K_EA_AI>, 0xF1F8, 0x0150, {12, 12, 8}, 0}, // BCHG Dn,AI
    {&M68K_OpBitDyn<1, M68K_EA_PI>, 0xF1F8, 0x0158, {12, 12, 8}, 0}, // BCHG Dn,PI
    {&M68K_OpBitDyn<1, M68K_EA_PD>, 0xF1F8, 0x0160, {14, 14, 9}, 0}, // BCHG Dn,PD
    {&M68K_OpBitDyn<1, M68K_EA_DI>, 0xF1F8, 0x0168, {16, 16, 9}, 0}, // BCHG Dn,DI
    {&M68K_OpBitDyn<1, M68K_EA_IX>, 0xF1F8, 0x0170, {18, 18, 11}, 0}, // BCHG Dn,IX
    {&M68K_OpBitDyn<2, M68K_EA_D>, 0xF1F8, 0x0180, {10, 10, 4}, 0}, // BCLR Dn,D
    {&M68K_OpMovepW_ToMem, 0xF1F8, 0x0188, {16, 16, 11}, 0}, // MOVEP.W Dx,(d16,Ay)
    {&M68K_OpBitDyn<2, M68K_EA_AI>, 0xF1F8, 0x0190, {12, 14, 8}, 0}, // BCLR Dn,AI
    {&M68K_OpBitDyn<2, M68K_EA_PI>, 0xF1F8, 0x0198, {12, 14, 8}, 0}, // BCLR Dn,PI
    {&M68K_OpBitDyn<2, M68K_EA_PD>, 0xF1F8, 0x01A0, {14, 16, 9}, 0}, // BCLR Dn,PD
    {&M68K_OpBitDyn<2, M68K_EA_DI>, 0xF1F8, 0x01A8, {16, 18, 9}, 0}, // BCLR Dn,DI
    {&M68K_OpBitDyn<2, M68K_EA_IX>, 0xF1F8, 0x01B0, {18, 20, 11}, 0}, // BCLR Dn,IX
    {&M68K_OpBitDyn<3, M68K_EA_D>, 0xF1F8, 0x01C0, {8, 8, 4}, 0}, // BSET Dn,D
    {&M68K_OpMovepL_ToMem, 0xF1F8, 0x01C8, {24, 24, 17}, 0}, // MOVEP.L Dx,(d16,Ay)
    {&M68K_OpBitDyn<3, M68K_EA_AI>, 0xF1F8, 0x01D0, {12, 12, 8}, 0}, // BSET Dn,AI
    {&M68K_OpBitDyn<3, M68K_EA_PI>, 0xF1F8, 0x01D8, {12, 12, 8}, 0}, // BSET Dn,PI
    {&M68K_OpBitDyn<3, M68K_EA_PD>, 0xF1F8, 0x01E0, {14, 14, 9}, 0}, // BSET Dn,PD
    {&M68K_OpBitDyn<3, M68K_EA_DI>, 0xF1F8, 0x01E8, {16, 16, 9}, 0}, // BSET Dn,DI
    {&M68K_OpBitDyn<3, M68K_EA_IX>, 0xF1F8, 0x01F0, {18, 18, 11}, 0}, // BSET Dn,IX
    {&M68K_OpMoveB_D_D, 0xF1F8, 0x1000, {4, 4, 2}, 0}, // MOVE.B D,D
    {&M68K_OpMoveB_Ai_D, 0xF1F8, 0x1010, {8, 8, 6}, 0}, // MOVE.B AI,D
    {&M68K_OpMoveB_Pi_D, 0xF1F8, 0x1018, {8, 8, 6}, 0}, // MOVE.B PI,D
    {&M68K_OpMoveB_Pd_D, 0xF1F8, 0x1020, {10, 10, 7}, 0}, // MOVE.B PD,D
    {&M68K_OpMoveB_Di_D, 0xF1F8, 0x1028, {12, 12, 7}, 0}, // MOVE.B DI,D
    {&M68K_OpMoveB_Ix_D, 0xF1F8, 0x1030, {14, 14, 9}, 0}, // MOVE.B IX,D
    {&M68K_OpMoveB_D_Ai, 0xF1F8, 0x1080, {8, 8, 5}, 0}, // MOVE.B D,AI
    {&M68K_OpMoveB_Ai_Ai, 0xF1F8, 0x1090, {12, 12, 9}, 0}, // MOVE.B AI,AI
    {&M68K_OpMoveB_Pi_Ai, 0xF1F8, 0x1098, {12, 12, 9}, 0}, // MOVE.B PI,AI
    {&M68K_OpMoveB_Pd_Ai, 0xF1F8, 0x10A0, {14, 14, 10}, 0}, // MOVE.B PD,AI
    {&M68K_OpMoveB_Di_Ai, 0xF1F8, 0x10A8, {16, 16, 10}, 0}, // MOVE.B DI,AI
    {&M68K_OpMoveB_Ix_Ai, 0xF1F8, 0x10B0, {18, 18, 12}, 0}, // MOVE.B IX,AI
    {&M68K_OpMoveB_D_Pi, 0xF1F8, 0x10C0, {8, 8, 6}, 0}, // MOVE.B D,PI
    {&M68K_OpMoveB_Ai_Pi, 0xF1F8, 0x10D0, {12, 12, 10}, 0}, // MOVE.B AI,PI
    {&M68K_OpMoveB_Pi_Pi, 0xF1F8, 0x10D8, {12, 12, 10}, 0}, // MOVE.B PI,PI
    {&M68K_OpMoveB_Pd_Pi, 0xF1F8, 0x10E0, {14, 14, 11}, 0}, // MOVE.B PD,PI
    {&M68K_OpMoveB_Di_Pi, 0xF1F8, 0x10E8, {16, 16, 11}, 0}, // MOVE.B DI,PI
    {&M68K_OpMoveB_Ix_Pi, 0xF1F8, 0x10F0, {18, 18, 13}, 0}, // MOVE.B IX,PI
    {&M68K_OpMoveB_D_Pd, 0xF1F8, 0x1100, {8, 8, 5}, 0}, // MOVE.B D,PD
    {&M68K_OpMoveB_Ai_Pd, 0xF1F8, 0x1110, {12, 12, 9}, 0}, // MOVE.B AI,PD
    {&M68K_OpMoveB_Pi_Pd, 0xF1F8, 0x1118, {12, 12, 9}, 0}, // MOVE.B PI,PD
    {&M68K_OpMoveB_Pd_Pd, 0xF1F8, 0x1120, {14, 14, 10}, 0}, // MOVE.B PD,PD
    {&M68K_OpMoveB_Di_Pd, 0xF1F8, 0x1128, {16, 16, 10}, 0}, // MOVE.B DI,PD
    {&M68K_OpMoveB_Ix_Pd, 0xF1F8, 0x1130, {18, 18, 12}, 0}, // MOVE.B IX,PD
    {&M68K_OpMoveB_D_Di, 0xF1F8, 0x1140, {12, 12, 6}, 0}, // MOVE.B D,DI
    {&M68K_OpMoveB_Ai_Di, 0xF1F8, 0x1150, {16, 16, 10}, 0}, // MOVE.B AI,DI
    {&M68K_OpMoveB_Pi_Di, 0xF1F8, 0x1158, {16, 16, 10}, 0}, // MOVE.B PI,DI
    {&M68K_OpMoveB_Pd_Di, 0xF1F8, 0x1160, {18, 18, 11}, 0}, // MOVE.B PD,DI
    {&M68K_OpMoveB_Di_Di, 0xF1F8, 0x1168, {20, 20, 11}, 0}, // MOVE.B DI,DI
    {&M68K_OpMoveB_Ix_Di, 0xF1F8, 0x1170, {22, 22, 13}, 0}, // MOVE.B IX,DI
    {&M68K_OpMoveB_D_Ix, 0xF1F8, 0x1180, {14, 14, 8}, 0}, // MOVE.B D,IX
    {&M68K_OpMoveB_Ai_Ix, 0xF1F8, 0x1190, {18, 18, 12}, 0}, // MOVE.B AI,IX
    {&M68K_OpMoveB_Pi_Ix, 0xF1F8, 0x1198, {18, 18, 12}, 0}, // MOVE.B PI,IX
    {&M68K_OpMoveB_Pd_Ix, 0xF1F8, 0x11A0, {20, 20, 13}, 0}, // MOVE.B PD,IX
    {&M68K_OpMoveB_Di_Ix, 0xF1F8, 0x11A8, {22, 22, 13}, 0}, // MOVE.B DI,IX
    {&M68K_OpMoveB_Ix_Ix, 0xF1F8, 0x11B0, {24, 24, 15}, 0}, // MOVE.B IX,IX
    {&M68K_OpMoveL_D_D, 0xF1F8, 0x2000, {4, 4, 2}, 0}, // MOVE.L D,D
    {&M68K_OpMoveL_A_D, 0xF1F8, 0x2008, {4, 4, 2}, 0}, // MOVE.L A,D
    {&M68K_OpMoveL_Ai_D, 0xF1F8, 0x2010, {12, 12, 6}, 0}, // MOVE.L AI,D
    {&M68K_OpMoveL_Pi_D, 0xF1F8, 0x2018, {12, 12, 6}, 0}, // MOVE.L PI,D
    {&M68K_OpMoveL_Pd_D, 0xF1F8, 0x2020, {14, 14, 7}, 0}, // MOVE.L PD,D
    {&M68K_OpMoveL_Di_D, 0xF1F8, 0x2028, {16, 16, 7}, 0}, // MOVE.L DI,D
    {&M68K_OpMoveL_Ix_D, 0xF1F8, 0x2030, {18, 18, 9}, 0}, // MOVE.L IX,D
    {&M68K_OpMoveaL_D, 0xF1F8, 0x2040, {4, 4, 2}, 0}, // MOVEA.L D,Ax
    {&M68K_OpLea<M68K_EA_AI>, 0xF1F8, 0x2048, {4, 4, 2}, 0}, // MOVEA.L A,Ax
    {&M68K_OpMoveaL_Ai, 0xF1F8, 0x2050, {12, 12, 6}, 0}, // MOVEA.L AI,Ax
    {&M68K_OpMoveaL_Pi, 0xF1F8, 0x2058, {12, 12, 6}, 0}, // MOVEA.L PI,Ax
    {&M68K_OpMoveaL_Pd, 0xF1F8, 0x2060, {14, 14, 7}, 0}, // MOVEA.L PD,Ax
    {&M68K_OpMoveaL_Di, 0xF1F8, 0x2068, {16, 16, 7}, 0}, // MOVEA.L DI,Ax
    {&M68K_OpMoveaL_Ix, 0xF1F8, 0x2070, {18, 18, 9}, 0}, // MOVEA.L IX,Ax
    {&M68K_OpMoveL_D_Ai, 0xF1F8, 0x2080, {12, 12, 5}, 0}, // MOVE.L D,AI
    {&M68K_OpMoveL_A_Ai, 0xF1F8, 0x2088, {12, 12, 5}, 0}, // MOVE.L A,AI
    {&M68K_OpMoveL_Ai_Ai, 0xF1F8, 0x2090, {20, 20, 9}, 0}, // MOVE.L AI,AI
    {&M68K_OpMoveL_Pi_Ai, 0xF1F8, 0x2098, {20, 20, 9}, 0}, // MOVE.L PI,AI
    {&M68K_OpMoveL_Pd_Ai, 0xF1F8, 0x20A0, {22, 22, 10}, 0}, // MOVE.L PD,AI
    {&M68K_OpMoveL_Di_Ai, 0xF1F8, 0x20A8, {24, 24, 10}, 0}, // MOVE.L DI,AI
    {&M68K_OpMoveL_Ix_Ai, 0xF1F8, 0x20B0, {26, 26, 12}, 0}, // MOVE.L IX,AI
    {&M68K_OpMoveL_D_Pi, 0xF1F8, 0x20C0, {12, 12, 6}, 0}, // MOVE.L D,PI
    {&M68K_OpMoveL_A_Pi, 0xF1F8, 0x20C8, {12, 12, 6}, 0}, // MOVE.L A,PI
    {&M68K_OpMoveL_Ai_Pi, 0xF1F8, 0x20D0, {20, 20, 10}, 0}, // MOVE.L AI,PI
    {&M68K_OpMoveL_Pi_Pi, 0xF1F8, 0x20D8, {20, 20, 10}, 0}, // MOVE.L PI,PI
    {&M68K_OpMoveL_Pd_Pi, 0xF1F8, 0x20E0, {22, 22, 11}, 0}, // MOVE.L PD,PI
    {&M68K_OpMoveL_Di_Pi, 0xF1F8, 0x20E8, {24, 24, 11}, 0}, // MOVE.L DI,PI
    {&M68K_OpMoveL_Ix_Pi, 0xF1F8, 0x20F0, {26, 26, 13}, 0}, // MOVE.L IX,PI
    {&M68K_OpMoveL_D_Pd, 0xF1F8, 0x2100, {12, 14, 5}, 0}, // MOVE.L D,PD
    {&M68K_OpMoveL_A_Pd, 0xF1F8, 0x2108, {12, 14, 5}, 0}, // MOVE.L A,PD
    {&M68K_OpMoveL_Ai_Pd, 0xF1F8, 0x2110, {20, 22, 9}, 0}, // MOVE.L AI,PD
    {&M68K_OpMoveL_Pi_Pd, 0xF1F8, 0x2118, {20, 22, 9}, 0}, // MOVE.L PI,PD
    {&M68K_OpMoveL_Pd_Pd, 0xF1F8, 0x2120, {22, 24, 10}, 0}, // MOVE.L PD,PD
    {&M68K_OpMoveL_Di_Pd, 0xF1F8, 0x2128, {24, 26, 10}, 0}, // MOVE.L DI,PD
    {&M68K_OpMoveL_Ix_Pd, 0xF1F8, 0x2130, {26, 28, 12}, 0}, // MOVE.L IX,PD
    {&M68K_OpMoveL_D_Di, 0xF1F8, 0x2140, {16, 16, 6}, 0}, // MOVE.L D,DI
    {&M68K_OpMoveL_A_Di, 0xF1F8, 0x2148, {16, 16, 6}, 0}, // MOVE.L A,DI
    {&M68K_OpMoveL_Ai_Di, 0xF1F8, 0x2150, {24, 24, 10}, 0}, // MOVE.L AI,DI
    {&M68K_OpMoveL_Pi_Di, 0xF1F8, 0x2158, {24, 24, 10}, 0}, // MOVE.L PI,DI
    {&M68K_OpMoveL_Pd_Di, 0xF1F8, 0x2160, {26, 26, 11}, 0}, // MOVE.L PD,DI
    {&M68K_OpMoveL_Di_Di, 0xF1F8, 0x2168, {28, 28, 11}, 0}, // MOVE.L DI,DI
    {&M68K_OpMoveL_Ix_Di, 0xF1F8, 0x2170, {30, 30, 13}, 0}, // MOVE.L IX,DI
    {&M68K_OpMoveL_D_Ix, 0xF1F8, 0x2180, {18, 18, 8}, 0}, // MOVE.L D,IX
    {&M68K_OpMoveL_A_Ix, 0xF1F8, 0x2188, {18, 18, 8}, 0}, // MOVE.L A,IX
    {&M68K_OpMoveL_Ai_Ix, 0xF1F8, 0x2190, {26, 26, 12}, 0}, // MOVE.L AI,IX
    {&M68K_OpMoveL_Pi_Ix, 0xF1F8, 0x2198, {26, 26, 12}, 0}, // MOVE.L PI,IX
    {&M68K_OpMoveL_Pd_Ix, 0xF1F8, 0x21A0, {28, 28, 13}, 0}, // MOVE.L PD,IX
    {&M68K_OpMoveL_Di_Ix, 0xF1F8, 0x21A8, {30, 30, 13}, 0}, // MOVE.L DI,IX
    {&M68K_OpMoveL_Ix_Ix, 0xF1F8, 0x21B0, {32, 32, 15}, 0}, // MOVE.L IX,IX
    {&M68K_OpMoveW_D_D, 0xF1F8, 0x3000, {4, 4, 2}, 0}, // MOVE.W D,D
    {&M68K_OpMoveW_A_D, 0xF1F8, 0x3008, {4, 4, 2}, 0}, // MOVE.W A,D
    {&M68K_OpMoveW_Ai_D, 0xF1F8, 0x3010, {8, 8, 6}, 0}, // MOVE.W AI,D
    {&M68K_OpMoveW_Pi_D, 0xF1F8, 0x3018, {8, 8, 6}, 0}, // MOVE.W PI,D
    {&M68K_OpMoveW_Pd_D, 0xF1F8, 0x3020, {10, 10, 7}, 0}, // MOVE.W PD,D
    {&M68K_OpMoveW_Di_D, 0xF1F8, 0x3028, {12, 12, 7}, 0}, // MOVE.W DI,D
    {&M68K_OpMoveW_Ix_D, 0xF1F8, 0x3030, {14, 14, 9}, 0}, // MOVE.W IX,D
    {&M68K_OpMoveaW_D, 0xF1F8, 0x3040, {4, 4, 2}, 0}, // MOVEA.W D,Ax
    {&M68K_OpMoveaW_A, 0xF1F8, 0x3048, {4, 4, 2}, 0}, // MOVEA.W A,Ax
    {&M68K_OpMoveaW_Ai, 0xF1F8, 0x3050, {8, 8, 6}, 0}, // MOVEA.W AI,Ax
    {&M68K_OpMoveaW_Pi, 0xF1F8, 0x3058, {8, 8, 6}, 0}, // MOVEA.W PI,Ax
    {&M68K_OpMoveaW_Pd, 0xF1F8, 0x3060, {10, 10, 7}, 0}, // MOVEA.W PD,Ax
    {&M68K_OpMoveaW_Di, 0xF1F8, 0x3068, {12, 12, 7}, 0}, // MOVEA.W DI,Ax
    {&M68K_OpMoveaW_Ix, 0xF1F8, 0x3070, {14, 14, 9}, 0}, // MOVEA.W IX,Ax
    {&M68K_OpMoveW_D_Ai, 0xF1F8, 0x3080, {8, 8, 5}, 0}, // MOVE.W D,AI
    {&M68K_OpMoveW_A_Ai, 0xF1F8, 0x3088, {8, 8, 5}, 0}, // MOVE.W A,AI
    {&M68K_OpMoveW_Ai_Ai, 0xF1F8, 0x3090, {12, 12, 9}, 0}, // MOVE.W AI,AI
    {&M68K_OpMoveW_Pi_Ai, 0xF1F8, 0x3098, {12, 12, 9}, 0}, // MOVE.W PI,AI
    {&M68K_OpMoveW_Pd_Ai, 0xF1F8, 0x30A0, {14, 14, 10}, 0}, // MOVE.W PD,AI
    {&M68K_OpMoveW_Di_Ai, 0xF1F8, 0x30A8, {16, 16, 10}, 0}, // MOVE.W DI,AI
    {&M68K_OpMoveW_Ix_Ai, 0xF1F8, 0x30B0, {18, 18, 12}, 0}, // MOVE.W IX,AI
    {&M68K_OpMoveW_D_Pi, 0xF1F8, 0x30C0, {8, 8, 6}, 0}, // MOVE.W D,PI
    {&M68K_OpMoveW_A_Pi, 0xF1F8, 0x30C8, {8, 8, 6}, 0}, // MOVE.W A,PI
    {&M68K_OpMoveW_Ai_Pi, 0xF1F8, 0x30D0, {12, 12, 10}, 0}, // MOVE.W AI,PI
    {&M68K_OpMoveW_Pi_Pi, 0xF1F8, 0x30D8, {12, 12, 10}, 0}, // MOVE.W PI,PI
    {&M68K_OpMoveW_Pd_Pi, 0xF1F8, 0x30E0, {14, 14, 11}, 0}, // MOVE.W PD,PI
    {&M68K_OpMoveW_Di_Pi, 0xF1F8, 0x30E8, {16, 16, 11}, 0}, // MOVE.W DI,PI
    {&M68K_OpMoveW_Ix_Pi, 0xF1F8, 0x30F0, {18, 18, 13}, 0}, // MOVE.W IX,PI
    {&M68K_OpMoveW_D_Pd, 0xF1F8, 0x3100, {8, 8, 5}, 0}, // MOVE.W D,PD
    {&M68K_OpMoveW_A_Pd, 0xF1F8, 0x3108, {8, 8, 5}, 0}, // MOVE.W A,PD
    {&M68K_OpMoveW_Ai_Pd, 0xF1F8, 0x3110, {12, 12, 9}, 0}, // MOVE.W AI,PD
    {&M68K_OpMoveW_Pi_Pd, 0xF1F8, 0x3118, {12, 12, 9}, 0}, // MOVE.W PI,PD
    {&M68K_OpMoveW_Pd_Pd, 0xF1F8, 0x3120, {14, 14, 10}, 0}, // MOVE.W PD,PD
    {&M68K_OpMoveW_Di_Pd, 0xF1F8, 0x3128, {16, 16, 10}, 0}, // MOVE.W DI,PD
    {&M68K_OpMoveW_Ix_Pd, 0xF1F8, 0x3130, {18, 18, 12}, 0}, // MOVE.W IX,PD
    {&M68K_OpMoveW_D_Di, 0xF1F8, 0x3140, {12, 12, 6}, 0}, // MOVE.W D,DI
    {&M68K_OpMoveW_A_Di, 0xF1F8, 0x3148, {12, 12, 6}, 0}, // MOVE.W A,DI
    {&M68K_OpMoveW_Ai_Di, 0xF1F8, 0x3150, {16, 16, 10}, 0}, // MOVE.W AI,DI
    {&M68K_OpMoveW_Pi_Di, 0xF1F8, 0x3158, {16, 16, 10}, 0}, // MOVE.W PI,DI
    {&M68K_OpMoveW_Pd_Di, 0xF1F8, 0x3160, {18, 18, 11}, 0}, // MOVE.W PD,DI
    {&M68K_OpMoveW_Di_Di, 0xF1F8, 0x3168, {20, 20, 11}, 0}, // MOVE.W DI,DI
    {&M68K_OpMoveW_Ix_Di, 0xF1F8, 0x3170, {22, 22, 13}, 0}, // MOVE.W IX,DI
    {&M68K_OpMoveW_D_Ix, 0xF1F8, 0x3180, {14, 14, 8}, 0}, // MOVE.W D,IX
    {&M68K_OpMoveW_A_Ix, 0xF1F8, 0x3188, {14, 14, 8}, 0}, // MOVE.W A,IX
    {&M68K_OpMoveW_Ai_Ix, 0xF1F8, 0x3190, {18, 18, 12}, 0}, // MOVE.W AI,IX
    {&M68K_OpMoveW_Pi_Ix, 0xF1F8, 0x3198, {18, 18, 12}, 0}, // MOVE.W PI,IX
    {&M68K_OpMoveW_Pd_Ix, 0xF1F8, 0x31A0, {20, 20, 13}, 0}, // MOVE.W PD,IX
    {&M68K_OpMoveW_Di_Ix, 0xF1F8, 0x31A8, {22, 22, 13}, 0}, // MOVE.W DI,IX
    {&M68K_OpMoveW_Ix_Ix, 0xF1F8, 0x31B0, {24, 24, 15}, 0}, // MOVE.W IX,IX
    {&M68K_OpIllegal, 0xF1F8, 0x4100, {0, 0, 8}, 0}, // CHK.L D (68020)
    {&M68K_OpIllegal, 0xF1F8, 0x4110, {0, 0, 8}, 0}, // CHK.L AI (68020)
    {&M68K_OpIllegal, 0xF1F8, 0x4118, {0, 0, 8}, 0}, // CHK.L PI (68020)
    {&M68K_OpIllegal, 0xF1F8, 0x4120, {0, 0, 8}, 0}, // CHK.L PD (68020)
    {&M68K_OpIllegal, 0xF1F8, 0x4128, {0, 0, 8}, 0}, // CHK.L DI (68020)
    {&M68K_OpIllegal, 0xF1F8, 0x4130, {0, 0, 8}, 0}, // CHK.L IX (68020)
    {&M68K_OpChk<M68K_EA_D>, 0xF1F8, 0x4180, {10, 8, 8}, 0}, // CHK.W D,Dx
    {&M68K_OpChk<M68K_EA_AI>, 0xF1F8, 0x4190, {14, 12, 12}, 0}, // CHK.W AI,Dx
    {&M68K_OpChk<M68K_EA_PI>, 0xF1F8, 0x4198, {14, 12, 12}, 0}, // CHK.W PI,Dx
    {&M68K_OpChk<M68K_EA_PD>, 0xF1F8, 0x41A0, {16, 14, 13}, 0}, // CHK.W PD,Dx
    {&M68K_OpChk<M68K_EA_DI>, 0xF1F8, 0x41A8, {18, 16, 13}, 0}, // CHK.W DI,Dx
    {&M68K_OpChk<M68K_EA_IX>, 0xF1F8, 0x41B0, {20, 18, 15}, 0}, // CHK.W IX,Dx
    {&M68K_OpLea<M68K_EA_AI>, 0xF1F8, 0x41D0, {4, 4, 6}, 0}, // LEA AI,Ax
    {&M68K_OpLea<M68K_EA_DI>, 0xF1F8, 0x41E8, {8, 8, 7}, 0}, // LEA DI,Ax
    {&M68K_OpLea<M68K_EA_IX>, 0xF1F8, 0x41F0, {12, 12, 9}, 0}, // LEA IX,Ax
    {&M68K_OpAddq<M68K_SZ_B, M68K_EA_D>, 0xF1F8, 0x5000, {4, 4, 2}, 0}, // ADDQ.B #,D
    {&M68K_OpAddq<M68K_SZ_B, M68K_EA_AI>, 0xF1F8, 0x5010, {12, 12, 8}, 0}, // ADDQ.B #,AI
    {&M68K_OpAddq<M68K_SZ_B, M68K_EA_PI>, 0xF1F8, 0x5018, {12, 12, 8}, 0}, // ADDQ.B #,PI
    {&M68K_OpAddq<M68K_SZ_B, M68K_EA_PD>, 0xF1F8, 0x5020, {14, 14, 9}, 0}, // ADDQ.B #,PD
    {&M68K_OpAddq<M68K_SZ_B, M68K_EA_DI>, 0xF1F8, 0x5028, {16, 16, 9}, 0}, // ADDQ.B #,DI
    {&M68K_OpAddq<M68K_SZ_B, M68K_EA_IX>, 0xF1F8, 0x5030, {18, 18, 11}, 0}, // ADDQ.B #,IX
    {&M68K_OpAddq<M68K_SZ_W, M68K_EA_D>, 0xF1F8, 0x5040, {4, 4, 2}, 0}, // ADDQ.W #,D
    {&M68K_OpAddqA, 0xF1F8, 0x5048, {8, 4, 2}, 0}, // ADDQ.W #,An
    {&M68K_OpAddq<M68K_SZ_W, M68K_EA_AI>, 0xF1F8, 0x5050, {12, 12, 8}, 0}, // ADDQ.W #,AI
    {&M68K_OpAddq<M68K_SZ_W, M68K_EA_PI>, 0xF1F8, 0x5058, {12, 12, 8}, 0}, // ADDQ.W #,PI
    {&M68K_OpAddq<M68K_SZ_W, M68K_EA_PD>, 0xF1F8, 0x5060, {14, 14, 9}, 0}, // ADDQ.W #,PD
    {&M68K_OpAddq<M68K_SZ_W, M68K_EA_DI>, 0xF1F8, 0x5068, {16, 16, 9}, 0}, // ADDQ.W #,DI
    {&M68K_OpAddq<M68K_SZ_W, M68K_EA_IX>, 0xF1F8, 0x5070, {18, 18, 11}, 0}, // ADDQ.W #,IX
    {&M68K_OpAddq<M68K_SZ_L, M68K_EA_D>, 0xF1F8, 0x5080, {8, 8, 2}, 0}, // ADDQ.L #,D
    {&M68K_OpAddqA, 0xF1F8, 0x5088, {8, 8, 2}, 0}, // ADDQ.L #,An
    {&M68K_OpAddq<M68K_SZ_L, M68K_EA_AI>, 0xF1F8, 0x5090, {20, 20, 8}, 0}, // ADDQ.L #,AI
    {&M68K_OpAddq<M68K_SZ_L, M68K_EA_PI>, 0xF1F8, 0x5098, {20, 20, 8}, 0}, // ADDQ.L #,PI
    {&M68K_OpAddq<M68K_SZ_L, M68K_EA_PD>, 0xF1F8, 0x50A0, {22, 22, 9}, 0}, // ADDQ.L #,PD
    {&M68K_OpAddq<M68K_SZ_L, M68K_EA_DI>, 0xF1F8, 0x50A8, {24, 24, 9}, 0}, // ADDQ.L #,DI
    {&M68K_OpAddq<M68K_SZ_L, M68K_EA_IX>, 0xF1F8, 0x50B0, {26, 26, 11}, 0}, // ADDQ.L #,IX
    {&M68K_OpSubqB_D, 0xF1F8, 0x5100, {4, 4, 2}, 0}, // SUBQ.B #,D
    {&M68K_OpSubqB_Ai, 0xF1F8, 0x5110, {12, 12, 8}, 0}, // SUBQ.B #,AI
    {&M68K_OpSubqB_Pi, 0xF1F8, 0x5118, {12, 12, 8}, 0}, // SUBQ.B #,PI
    {&M68K_OpSubqB_Pd, 0xF1F8, 0x5120, {14, 14, 9}, 0}, // SUBQ.B #,PD
    {&M68K_OpSubqB_Di, 0xF1F8, 0x5128, {16, 16, 9}, 0}, // SUBQ.B #,DI
    {&M68K_OpSubqB_Ix, 0xF1F8, 0x5130, {18, 18, 11}, 0}, // SUBQ.B #,IX
    {&M68K_OpSubqW_D, 0xF1F8, 0x5140, {4, 4, 2}, 0}, // SUBQ.W #,D
    {&M68K_OpSubq_A, 0xF1F8, 0x5148, {8, 4, 2}, 0}, // SUBQ.W #,An
    {&M68K_OpSubqW_Ai, 0xF1F8, 0x5150, {12, 12, 8}, 0}, // SUBQ.W #,AI
    {&M68K_OpSubqW_Pi, 0xF1F8, 0x5158, {12, 12, 8}, 0}, // SUBQ.W #,PI
    {&M68K_OpSubqW_Pd, 0xF1F8, 0x5160, {14, 14, 9}, 0}, // SUBQ.W #,PD
    {&M68K_OpSubqW_Di, 0xF1F8, 0x5168, {16, 16, 9}, 0}, // SUBQ.W #,DI
    {&M68K_OpSubqW_Ix, 0xF1F8, 0x5170, {18, 18, 11}, 0}, // SUBQ.W #,IX
    {&M68K_OpSubqL_D, 0xF1F8, 0x5180, {8, 8, 2}, 0}, // SUBQ.L #,D
    {&M68K_OpSubq_A, 0xF1F8, 0x5188, {8, 8, 2}, 0}, // SUBQ.L #,An
    {&M68K_OpSubqL_Ai, 0xF1F8, 0x5190, {20, 20, 8}, 0}, // SUBQ.L #,AI
    {&M68K_OpSubqL_Pi, 0xF1F8, 0x5198, {20, 20, 8}, 0}, // SUBQ.L #,PI
    {&M68K_OpSubqL_Pd, 0xF1F8, 0x51A0, {22, 22, 9}, 0}, // SUBQ.L #,PD
    {&M68K_OpSubqL_Di, 0xF1F8, 0x51A8, {24, 24, 9}, 0}, // SUBQ.L #,DI
    {&M68K_OpSubqL_Ix, 0xF1F8, 0x51B0, {26, 26, 11}, 0}, // SUBQ.L #,IX
    {&M68K_OpOrB_D_D, 0xF1F8, 0x8000, {4, 4, 2}, 0}, // OR.B D,Dx
    {&M68K_OpOrB_Ai_D, 0xF1F8, 0x8010, {8, 8, 6}, 0}, // OR.B AI,Dx
    {&M68K_OpOrB_Pi_D, 0xF1F8, 0x8018, {8, 8, 6}, 0}, // OR.B PI,Dx
    {&M68K_OpOrB_Pd_D, 0xF1F8, 0x8020, {10, 10, 7}, 0}, // OR.B PD,Dx
    {&M68K_OpOrB_Di_D, 0xF1F8, 0x8028, {12, 12, 7}, 0}, // OR.B DI,Dx
    {&M68K_OpOrB_Ix_D, 0xF1F8, 0x8030, {14, 14, 9}, 0}, // OR.B IX,Dx
    {&M68K_OpOrW_D_D, 0xF1F8, 0x8040, {4, 4, 2}, 0}, // OR.W D,Dx
    {&M68K_OpOrW_Ai_D, 0xF1F8, 0x8050, {8, 8, 6}, 0}, // OR.W AI,Dx
    {&M68K_OpOrW_Pi_D, 0xF1F8, 0x8058, {8, 8, 6}, 0}, // OR.W PI,Dx
    {&M68K_OpOrW_Pd_D, 0xF1F8, 0x8060, {10, 10, 7}, 0}, // OR.W PD,Dx
    {&M68K_OpOrW_Di_D, 0xF1F8, 0x8068, {12, 12, 7}, 0}, // OR.W DI,Dx
    {&M68K_OpOrW_Ix_D, 0xF1F8, 0x8070, {14, 14, 9}, 0}, // OR.W IX,Dx
    {&M68K_OpOrL_D_D, 0xF1F8, 0x8080, {6, 6, 2}, 0}, // OR.L D,Dx
    {&M68K_OpOrL_Ai_D, 0xF1F8, 0x8090, {14, 14, 6}, 0}, // OR.L AI,Dx
    {&M68K_OpOrL_Pi_D, 0xF1F8, 0x8098, {14, 14, 6}, 0}, // OR.L PI,Dx
    {&M68K_OpOrL_Pd_D, 0xF1F8, 0x80A0, {16, 16, 7}, 0}, // OR.L PD,Dx
    {&M68K_OpOrL_Di_D, 0xF1F8, 0x80A8, {18, 18, 7}, 0}, // OR.L DI,Dx
    {&M68K_OpOrL_Ix_D, 0xF1F8, 0x80B0, {20, 20, 9}, 0}, // OR.L IX,Dx
    {&M68K_OpDivu<M68K_EA_D>, 0xF1F8, 0x80C0, {140, 108, 44}, 0}, // DIVU.W D,Dx
    {&M68K_OpDivu<M68K_EA_AI>, 0xF1F8, 0x80D0, {144, 112, 48}, 0}, // DIVU.W AI,Dx
    {&M68K_OpDivu<M68K_EA_PI>, 0xF1F8, 0x80D8, {144, 112, 48}, 0}, // DIVU.W PI,Dx
    {&M68K_OpDivu<M68K_EA_PD>, 0xF1F8, 0x80E0, {146, 114, 49}, 0}, // DIVU.W PD,Dx
    {&M68K_OpDivu<M68K_EA_DI>, 0xF1F8, 0x80E8, {148, 116, 49}, 0}, // DIVU.W DI,Dx
    {&M68K_OpDivu<M68K_EA_IX>, 0xF1F8, 0x80F0, {150, 118, 51}, 0}, // DIVU.W IX,Dx
    {&M68K_OpSbcd_D_D, 0xF1F8, 0x8100, {6, 6, 4}, 0}, // SBCD Dy,Dx
    {&M68K_OpSbcd_Pd_Pd, 0xF1F8, 0x8108, {18, 18, 16}, 0}, // SBCD -(Ay),-(Ax)
    {&M68K_OpOrB_D_Ai, 0xF1F8, 0x8110, {12, 12, 8}, 0}, // OR.B Dx,AI
    {&M68K_OpOrB_D_Pi, 0xF1F8, 0x8118, {12, 12, 8}, 0}, // OR.B Dx,PI
    {&M68K_OpOrB_D_Pd, 0xF1F8, 0x8120, {14, 14, 9}, 0}, // OR.B Dx,PD
    {&M68K_OpOrB_D_Di, 0xF1F8, 0x8128, {16, 16, 9}, 0}, // OR.B Dx,DI
    {&M68K_OpOrB_D_Ix, 0xF1F8, 0x8130, {18, 18, 11}, 0}, // OR.B Dx,IX
    {&M68K_OpIllegal, 0xF1F8, 0x8140, {0, 0, 6}, 0}, // PACK Dy,Dx (68020)
    {&M68K_OpIllegal, 0xF1F8, 0x8148, {0, 0, 13}, 0}, // PACK -(Ay),-(Ax) (68020)
    {&M68K_OpOrW_D_Ai, 0xF1F8, 0x8150, {12, 12, 8}, 0}, // OR.W Dx,AI
    {&M68K_OpOrW_D_Pi, 0xF1F8, 0x8158, {12, 12, 8}, 0}, // OR.W Dx,PI
    {&M68K_OpOrW_D_Pd, 0xF1F8, 0x8160, {14, 14, 9}, 0}, // OR.W Dx,PD
    {&M68K_OpOrW_D_Di, 0xF1F8, 0x8168, {16, 16, 9}, 0}, // OR.W Dx,DI
    {&M68K_OpOrW_D_Ix, 0xF1F8, 0x8170, {18, 18, 11}, 0}, // OR.W Dx,IX
    {&M68K_OpIllegal, 0xF1F8, 0x8180, {0, 0, 8}, 0}, // UNPK Dy,Dx (68020)
    {&M68K_OpIllegal, 0xF1F8, 0x8188, {0, 0, 13}, 0}, // UNPK -(Ay),-(Ax) (68020)
    {&M68K_OpOrL_D_Ai, 0xF1F8, 0x8190, {20, 20, 8}, 0}, // OR.L Dx,AI
    {&M68K_OpOrL_D_Pi, 0xF1F8, 0x8198, {20, 20, 8}, 0}, // OR.L Dx,PI
    {&M68K_OpOrL_D_Pd, 0xF1F8, 0x81A0, {22, 22, 9}, 0}, // OR.L Dx,PD
    {&M68K_OpOrL_D_Di, 0xF1F8, 0x81A8, {24, 24, 9}, 0}, // OR.L Dx,DI
    {&M68K_OpOrL_D_Ix, 0xF1F8, 0x81B0, {26, 26, 11}, 0}, // OR.L Dx,IX
    {&M68K_OpDivs<M68K_EA_D>, 0xF1F8, 0x81C0, {158, 122, 56}, 0}, // DIVS.W D,Dx
    {&M68K_OpDivs<M68K_EA_AI>, 0xF1F8, 0x81D0, {162, 126, 60}, 0}, // DIVS.W AI,Dx
    {&M68K_OpDivs<M68K_EA_PI>, 0xF1F8, 0x81D8, {162, 126, 60}, 0}, // DIVS.W PI,Dx
    {&M68K_OpDivs<M68K_EA_PD>, 0xF1F8, 0x81E0, {164, 128, 61}, 0}, // DIVS.W PD,Dx
    {&M68K_OpDivs<M68K_EA_DI>, 0xF1F8, 0x81E8, {166, 130, 61}, 0}, // DIVS.W DI,Dx
    {&M68K_OpDivs<M68K_EA_IX>, 0xF1F8, 0x81F0, {168, 132, 63}, 0}, // DIVS.W IX,Dx
    {&M68K_OpSubB_D_D, 0xF1F8, 0x9000, {4, 4, 2}, 0}, // SUB.B D,Dx
    {&M68K_OpSubB_Ai_D, 0xF1F8, 0x9010, {8, 8, 6}, 0}, // SUB.B AI,Dx
    {&M68K_OpSubB_Pi_D, 0xF1F8, 0x9018, {8, 8, 6}, 0}, // SUB.B PI,Dx
    {&M68K_OpSubB_Pd_D, 0xF1F8, 0x9020, {10, 10, 7}, 0}, // SUB.B PD,Dx
    {&M68K_OpSubB_Di_D, 0xF1F8, 0x9028, {12, 12, 7}, 0}, // SUB.B DI,Dx
    {&M68K_OpSubB_Ix_D, 0xF1F8, 0x9030, {14, 14, 9}, 0}, // SUB.B IX,Dx
    {&M68K_OpSubW_D_D, 0xF1F8, 0x9040, {4, 4, 2}, 0}, // SUB.W D,Dx
    {&M68K_OpSubW_A_D, 0xF1F8, 0x9048, {4, 4, 2}, 0}, // SUB.W A,Dx
    {&M68K_OpSubW_Ai_D, 0xF1F8, 0x9050, {8, 8, 6}, 0}, // SUB.W AI,Dx
    {&M68K_OpSubW_Pi_D, 0xF1F8, 0x9058, {8, 8, 6}, 0}, // SUB.W PI,Dx
    {&M68K_OpSubW_Pd_D, 0xF1F8, 0x9060, {10, 10, 7}, 0}, // SUB.W PD,Dx
    {&M68K_OpSubW_Di_D, 0xF1F8, 0x9068, {12, 12, 7}, 0}, // SUB.W DI,Dx
    {&M68K_OpSubW_Ix_D, 0xF1F8, 0x9070, {14, 14, 9}, 0}, // SUB.W IX,Dx
    {&M68K_OpSubL_D_D, 0xF1F8, 0x9080, {6, 6, 2}, 0}, // SUB.L D,Dx
    {&M68K_OpSubL_A_D, 0xF1F8, 0x9088, {6, 6, 2}, 0}, // SUB.L A,Dx
    {&M68K_OpSubL_Ai_D, 0xF1F8, 0x9090, {14, 14, 6}, 0}, // SUB.L AI,Dx
    {&M68K_OpSubL_Pi_D, 0xF1F8, 0x9098, {14, 14, 6}, 0}, // SUB.L PI,Dx
    {&M68K_OpSubL_Pd_D, 0xF1F8, 0x90A0, {16, 16, 7}, 0}, // SUB.L PD,Dx
    {&M68K_OpSubL_Di_D, 0xF1F8, 0x90A8, {18, 18, 7}, 0}, // SUB.L DI,Dx
    {&M68K_OpSubL_Ix_D, 0xF1F8, 0x90B0, {20, 20, 9}, 0}, // SUB.L IX,Dx
    {&M68K_OpSubaW_D, 0xF1F8, 0x90C0, {8, 8, 2}, 0}, // SUBA.W D,Ax
    {&M68K_OpSubaW_A, 0xF1F8, 0x90C8, {8, 8, 2}, 0}, // SUBA.W A,Ax
    {&M68K_OpSubaW_Ai, 0xF1F8, 0x90D0, {12, 12, 6}, 0}, // SUBA.W AI,Ax
    {&M68K_OpSubaW_Pi, 0xF1F8, 0x90D8, {12, 12, 6}, 0}, // SUBA.W PI,Ax
    {&M68K_OpSubaW_Pd, 0xF1F8, 0x90E0, {14, 14, 7}, 0}, // SUBA.W PD,Ax
    {&M68K_OpSubaW_Di, 0xF1F8, 0x90E8, {16, 16, 7}, 0}, // SUBA.W DI,Ax
    {&M68K_OpSubaW_Ix, 0xF1F8, 0x90F0, {18, 18, 9}, 0}, // SUBA.W IX,Ax
    {&M68K_OpSubxB_D_D, 0xF1F8, 0x9100, {4, 4, 2}, 0}, // SUBX.B Dy,Dx
    {&M68K_OpSubxB_Pd_Pd, 0xF1F8, 0x9108, {18, 18, 12}, 0}, // SUBX.B -(Ay),-(Ax)
    {&M68K_OpSubB_D_Ai, 0xF1F8, 0x9110, {12, 12, 8}, 0}, // SUB.B Dx,AI
    {&M68K_OpSubB_D_Pi, 0xF1F8, 0x9118, {12, 12, 8}, 0}, // SUB.B Dx,PI
    {&M68K_OpSubB_D_Pd, 0xF1F8, 0x9120, {14, 14, 9}, 0}, // SUB.B Dx,PD
    {&M68K_OpSubB_D_Di, 0xF1F8, 0x9128, {16, 16, 9}, 0}, // SUB.B Dx,DI
    {&M68K_OpSubB_D_Ix, 0xF1F8, 0x9130, {18, 18, 11}, 0}, // SUB.B Dx,IX
    {&M68K_OpSubxW_D_D, 0xF1F8, 0x9140, {4, 4, 2}, 0}, // SUBX.W Dy,Dx
    {&M68K_OpSubxW_Pd_Pd, 0xF1F8, 0x9148, {18, 18, 12}, 0}, // SUBX.W -(Ay),-(Ax)
    {&M68K_OpSubW_D_Ai, 0xF1F8, 0x9150, {12, 12, 8}, 0}, // SUB.W Dx,AI
    {&M68K_OpSubW_D_Pi, 0xF1F8, 0x9158, {12, 12, 8}, 0}, // SUB.W Dx,PI
    {&M68K_OpSubW_D_Pd, 0xF1F8, 0x9160, {14, 14, 9}, 0}, // SUB.W Dx,PD
    {&M68K_OpSubW_D_Di, 0xF1F8, 0x9168, {16, 16, 9}, 0}, // SUB.W Dx,DI
    {&M68K_OpSubW_D_Ix, 0xF1F8, 0x9170, {18, 18, 11}, 0}, // SUB.W Dx,IX
    {&M68K_OpSubxL_D_D, 0xF1F8, 0x9180, {8, 6, 2}, 0}, // SUBX.L Dy,Dx
    {&M68K_OpSubxL_Pd_Pd, 0xF1F8, 0x9188, {30, 30, 12}, 0}, // SUBX.L -(Ay),-(Ax)
    {&M68K_OpSubL_D_Ai, 0xF1F8, 0x9190, {20, 20, 8}, 0}, // SUB.L Dx,AI
    {&M68K_OpSubL_D_Pi, 0xF1F8, 0x9198, {20, 20, 8}, 0}, // SUB.L Dx,PI
    {&M68K_OpSubL_D_Pd, 0xF1F8, 0x91A0, {22, 22, 9}, 0}, // SUB.L Dx,PD
    {&M68K_OpSubL_D_Di, 0xF1F8, 0x91A8, {24, 24, 9}, 0}, // SUB.L Dx,DI
    {&M68K_OpSubL_D_Ix, 0xF1F8, 0x91B0, {26, 26, 11}, 0}, // SUB.L Dx,IX
    {&M68K_OpSubaL_D, 0xF1F8, 0x91C0, {6, 6, 2}, 0}, // SUBA.L D,Ax
    {&M68K_OpSubaL_A, 0xF1F8, 0x91C8, {6, 6, 2}, 0}, // SUBA.L A,Ax
    {&M68K_OpSubaL_Ai, 0xF1F8, 0x91D0, {14, 14, 6}, 0}, // SUBA.L AI,Ax
    {&M68K_OpSubaL_Pi, 0xF1F8, 0x91D8, {14, 14, 6}, 0}, // SUBA.L PI,Ax
    {&M68K_OpSubaL_Pd, 0xF1F8, 0x91E0, {16, 16, 7}, 0}, // SUBA.L PD,Ax
    {&M68K_OpSubaL_Di, 0xF1F8, 0x91E8, {18, 18, 7}, 0}, // SUBA.L DI,Ax
    {&M68K_OpSubaL_Ix, 0xF1F8, 0x91F0, {20, 20, 9}, 0}, // SUBA.L IX,Ax
    {&M68K_OpCmp<M68K_SZ_B, M68K_EA_D>, 0xF1F8, 0xB000, {4, 4, 2}, 0}, // CMP.B D,Dx
    {&M68K_OpCmp<M68K_SZ_B, M68K_EA_AI>, 0xF1F8, 0xB010, {8, 8, 6}, 0}, // CMP.B AI,Dx
    {&M68K_OpCmp<M68K_SZ_B, M68K_EA_PI>, 0xF1F8, 0xB018, {8, 8, 6}, 0}, // CMP.B PI,Dx
    {&M68K_OpCmp<M68K_SZ_B, M68K_EA_PD>, 0xF1F8, 0xB020, {10, 10, 7}, 0}, // CMP.B PD,Dx
    {&M68K_OpCmp<M68K_SZ_B, M68K_EA_DI>, 0xF1F8, 0xB028, {12, 12, 7}, 0}, // CMP.B DI,Dx
    {&M68K_OpCmp<M68K_SZ_B, M68K_EA_IX>, 0xF1F8, 0xB030, {14, 14, 9}, 0}, // CMP.B IX,Dx
    {&M68K_OpCmp<M68K_SZ_W, M68K_EA_D>, 0xF1F8, 0xB040, {4, 4, 2}, 0}, // CMP.W D,Dx
    {&M68K_OpCmp<M68K_SZ_W, M68K_EA_A>, 0xF1F8, 0xB048, {4, 4, 2}, 0}, // CMP.W A,Dx
    {&M68K_OpCmp<M68K_SZ_W, M68K_EA_AI>, 0xF1F8, 0xB050, {8, 8, 6}, 0}, // CMP.W AI,Dx
    {&M68K_OpCmp<M68K_SZ_W, M68K_EA_PI>, 0xF1F8, 0xB058, {8, 8, 6}, 0}, // CMP.W PI,Dx
    {&M68K_OpCmp<M68K_SZ_W, M68K_EA_PD>, 0xF1F8, 0xB060, {10, 10, 7}, 0}, // CMP.W PD,Dx
    {&M68K_OpCmp<M68K_SZ_W, M68K_EA_DI>, 0xF1F8, 0xB068, {12, 12, 7}, 0}, // CMP.W DI,Dx
    {&M68K_OpCmp<M68K_SZ_W, M68K_EA_IX>, 0xF1F8, 0xB070, {14, 14, 9}, 0}, // CMP.W IX,Dx
    {&M68K_OpCmp<M68K_SZ_L, M68K_EA_D>, 0xF1F8, 0xB080, {6, 6, 2}, 0}, // CMP.L D,Dx
    {&M68K_OpCmp<M68K_SZ_L, M68K_EA_A>, 0xF1F8, 0xB088, {6, 6, 2}, 0}, // CMP.L A,Dx
    {&M68K_OpCmp<M68K_SZ_L, M68K_EA_AI>, 0xF1F8, 0xB090, {14, 14, 6}, 0}, // CMP.L AI,Dx
    {&M68K_OpCmp<M68K_SZ_L, M68K_EA_PI>, 0xF1F8, 0xB098, {14, 14, 6}, 0}, // CMP.L PI,Dx
    {&M68K_OpCmp<M68K_SZ_L, M68K_EA_PD>, 0xF1F8, 0xB0A0, {16, 16, 7}, 0}, // CMP.L PD,Dx
    {&M68K_OpCmp<M68K_SZ_L, M68K_EA_DI>, 0xF1F8, 0xB0A8, {18, 18, 7}, 0}, // CMP.L DI,Dx
    {&M68K_OpCmp<M68K_SZ_L, M68K_EA_IX>, 0xF1F8, 0xB0B0, {20, 20, 9}, 0}, // CMP.L IX,Dx
    {&M68K_OpCmpa<M68K_SZ_W, M68K_EA_D>, 0xF1F8, 0xB0C0, {6, 6, 4}, 0}, // CMPA.W D,Ax
    {&M68K_OpCmpa<M68K_SZ_W, M68K_EA_A>, 0xF1F8, 0xB0C8, {6, 6, 4}, 0}, // CMPA.W A,Ax
    {&M68K_OpCmpa<M68K_SZ_W, M68K_EA_AI>, 0xF1F8, 0xB0D0, {10, 10, 8}, 0}, // CMPA.W AI,Ax
    {&M68K_OpCmpa<M68K_SZ_W, M68K_EA_PI>, 0xF1F8, 0xB0D8, {10, 10, 8}, 0}, // CMPA.W PI,Ax
    {&M68K_OpCmpa<M68K_SZ_W, M68K_EA_PD>, 0xF1F8, 0xB0E0, {12, 12, 9}, 0}, // CMPA.W PD,Ax
    {&M68K_OpCmpa<M68K_SZ_W, M68K_EA_DI>, 0xF1F8, 0xB0E8, {14, 14, 9}, 0}, // CMPA.W DI,Ax
    {&M68K_OpCmpa<M68K_SZ_W, M68K_EA_IX>, 0xF1F8, 0xB0F0, {16, 16, 11}, 0}, // CMPA.W IX,Ax
    {&M68K_OpEor<M68K_SZ_B, M68K_EA_D>, 0xF1F8, 0xB100, {4, 4, 2}, 0}, // EOR.B Dx,D
    {&M68K_OpCmpm<M68K_SZ_B, 0, 0>, 0xF1F8, 0xB108, {12, 12, 9}, 0}, // CMPM.B
    {&M68K_OpEor<M68K_SZ_B, M68K_EA_AI>, 0xF1F8, 0xB110, {12, 12, 8}, 0}, // EOR.B Dx,AI
    {&M68K_OpEor<M68K_SZ_B, M68K_EA_PI>, 0xF1F8, 0xB118, {12, 12, 8}, 0}, // EOR.B Dx,PI
    {&M68K_OpEor<M68K_SZ_B, M68K_EA_PD>, 0xF1F8, 0xB120, {14, 14, 9}, 0}, // EOR.B Dx,PD
    {&M68K_OpEor<M68K_SZ_B, M68K_EA_DI>, 0xF1F8, 0xB128, {16, 16, 9}, 0}, // EOR.B Dx,DI
    {&M68K_OpEor<M68K_SZ_B, M68K_EA_IX>, 0xF1F8, 0xB130, {18, 18, 11}, 0}, // EOR.B Dx,IX
    {&M68K_OpEor<M68K_SZ_W, M68K_EA_D>, 0xF1F8, 0xB140, {4, 4, 2}, 0}, // EOR.W Dx,D
    {&M68K_OpCmpm<M68K_SZ_W, 0, 0>, 0xF1F8, 0xB148, {12, 12, 9}, 0}, // CMPM.W
    {&M68K_OpEor<M68K_SZ_W, M68K_EA_AI>, 0xF1F8, 0xB150, {12, 12, 8}, 0}, // EOR.W Dx,AI
    {&M68K_OpEor<M68K_SZ_W, M68K_EA_PI>, 0xF1F8, 0xB158, {12, 12, 8}, 0}, // EOR.W Dx,PI
    {&M68K_OpEor<M68K_SZ_W, M68K_EA_PD>, 0xF1F8, 0xB160, {14, 14, 9}, 0}, // EOR.W Dx,PD
    {&M68K_OpEor<M68K_SZ_W, M68K_EA_DI>, 0xF1F8, 0xB168, {16, 16, 9}, 0}, // EOR.W Dx,DI
    {&M68K_OpEor<M68K_SZ_W, M68K_EA_IX>, 0xF1F8, 0xB170, {18, 18, 11}, 0}, // EOR.W Dx,IX
    {&M68K_OpEor<M68K_SZ_L, M68K_EA_D>, 0xF1F8, 0xB180, {8, 6, 2}, 0}, // EOR.L Dx,D
    {&M68K_OpCmpm<M68K_SZ_L, 0, 0>, 0xF1F8, 0xB188, {20, 20, 9}, 0}, // CMPM.L
    {&M68K_OpEor<M68K_SZ_L, M68K_EA_AI>, 0xF1F8, 0xB190, {20, 20, 8}, 0}, // EOR.L Dx,AI
    {&M68K_OpEor<M68K_SZ_L, M68K_EA_PI>, 0xF1F8, 0xB198, {20, 20, 8}, 0}, // EOR.L Dx,PI
    {&M68K_OpEor<M68K_SZ_L, M68K_EA_PD>, 0xF1F8, 0xB1A0, {22, 22, 9}, 0}, // EOR.L Dx,PD
    {&M68K_OpEor<M68K_SZ_L, M68K_EA_DI>, 0xF1F8, 0xB1A8, {24, 24, 9}, 0}, // EOR.L Dx,DI
    {&M68K_OpEor<M68K_SZ_L, M68K_EA_IX>, 0xF1F8, 0xB1B0, {26, 26, 11}, 0}, // EOR.L Dx,IX
    {&M68K_OpCmpa<M68K_SZ_L, M68K_EA_D>, 0xF1F8, 0xB1C0, {6, 6, 4}, 0}, // CMPA.L D,Ax
    {&M68K_OpCmpa<M68K_SZ_L, M68K_EA_A>, 0xF1F8, 0xB1C8, {6, 6, 4}, 0}, // CMPA.L A,Ax
    {&M68K_OpCmpa<M68K_SZ_L, M68K_EA_AI>, 0xF1F8, 0xB1D0, {14, 14, 8}, 0}, // CMPA.L AI,Ax
    {&M68K_OpCmpa<M68K_SZ_L, M68K_EA_PI>, 0xF1F8, 0xB1D8, {14, 14, 8}, 0}, // CMPA.L PI,Ax
    {&M68K_OpCmpa<M68K_SZ_L, M68K_EA_PD>, 0xF1F8, 0xB1E0, {16, 16, 9}, 0}, // CMPA.L PD,Ax
    {&M68K_OpCmpa<M68K_SZ_L, M68K_EA_DI>, 0xF1F8, 0xB1E8, {18, 18, 9}, 0}, // CMPA.L DI,Ax
    {&M68K_OpCmpa<M68K_SZ_L, M68K_EA_IX>, 0xF1F8, 0xB1F0, {20, 20, 11}, 0}, // CMPA.L IX,Ax
    {&M68K_OpAndToD<M68K_SZ_B, M68K_EA_D>, 0xF1F8, 0xC000, {4, 4, 2}, 0}, // AND.B D,Dx
    {&M68K_OpAndToD<M68K_SZ_B, M68K_EA_AI>, 0xF1F8, 0xC010, {8, 8, 6}, 0}, // AND.B AI,Dx
    {&M68K_OpAndToD<M68K_SZ_B, M68K_EA_PI>, 0xF1F8, 0xC018, {8, 8, 6}, 0}, // AND.B PI,Dx
    {&M68K_OpAndToD<M68K_SZ_B, M68K_EA_PD>, 0xF1F8, 0xC020, {10, 10, 7}, 0}, // AND.B PD,Dx
    {&M68K_OpAndToD<M68K_SZ_B, M68K_EA_DI>, 0xF1F8, 0xC028, {12, 12, 7}, 0}, // AND.B DI,Dx
    {&M68K_OpAndToD<M68K_SZ_B, M68K_EA_IX>, 0xF1F8, 0xC030, {14, 14, 9}, 0}, // AND.B IX,Dx
    {&M68K_OpAndToD<M68K_SZ_W, M68K_EA_D>, 0xF1F8, 0xC040, {4, 4, 2}, 0}, // AND.W D,Dx
    {&M68K_OpAndToD<M68K_SZ_W, M68K_EA_AI>, 0xF1F8, 0xC050, {8, 8, 6}, 0}, // AND.W AI,Dx
    {&M68K_OpAndToD<M68K_SZ_W, M68K_EA_PI>, 0xF1F8, 0xC058, {8, 8, 6}, 0}, // AND.W PI,Dx
    {&M68K_OpAndToD<M68K_SZ_W, M68K_EA_PD>, 0xF1F8, 0xC060, {10, 10, 7}, 0}, // AND.W PD,Dx
    {&M68K_OpAndToD<M68K_SZ_W, M68K_EA_DI>, 0xF1F8, 0xC068, {12, 12, 7}, 0}, // AND.W DI,Dx
    {&M68K_OpAndToD<M68K_SZ_W, M68K_EA_IX>, 0xF1F8, 0xC070, {14, 14, 9}, 0}, // AND.W IX,Dx
    {&M68K_OpAndToD<M68K_SZ_L, M68K_EA_D>, 0xF1F8, 0xC080, {6, 6, 2}, 0}, // AND.L D,Dx
    {&M68K_OpAndToD<M68K_SZ_L, M68K_EA_AI>, 0xF1F8, 0xC090, {14, 14, 6}, 0}, // AND.L AI,Dx
    {&M68K_OpAndToD<M68K_SZ_L, M68K_EA_PI>, 0xF1F8, 0xC098, {14, 14, 6}, 0}, // AND.L PI,Dx
    {&M68K_OpAndToD<M68K_SZ_L, M68K_EA_PD>, 0xF1F8, 0xC0A0, {16, 16, 7}, 0}, // AND.L PD,Dx
    {&M68K_OpAndToD<M68K_SZ_L, M68K_EA_DI>, 0xF1F8, 0xC0A8, {18, 18, 7}, 0}, // AND.L DI,Dx
    {&M68K_OpAndToD<M68K_SZ_L, M68K_EA_IX>, 0xF1F8, 0xC0B0, {20, 20, 9}, 0}, // AND.L IX,Dx
    {&M68K_OpMuluW_D, 0xF1F8, 0xC0C0, {54, 30, 27}, 0}, // MULU.W D,Dx
    {&M68K_OpMuluW_Ai, 0xF1F8, 0xC0D0, {58, 34, 31}, 0}, // MULU.W AI,Dx
    {&M68K_OpMuluW_Pi, 0xF1F8, 0xC0D8, {58, 34, 31}, 0}, // MULU.W PI,Dx
    {&M68K_OpMuluW_Pd, 0xF1F8, 0xC0E0, {60, 36, 32}, 0}, // MULU.W PD,Dx
    {&M68K_OpMuluW_Di, 0xF1F8, 0xC0E8, {62, 38, 32}, 0}, // MULU.W DI,Dx
    {&M68K_OpMuluW_Ix, 0xF1F8, 0xC0F0, {64, 40, 34}, 0}, // MULU.W IX,Dx
    {&M68K_OpAbcdD, 0xF1F8, 0xC100, {6, 6, 4}, 0}, // ABCD Dy,Dx
    {&M68K_OpAbcdM<0, 0>, 0xF1F8, 0xC108, {18, 18, 16}, 0}, // ABCD -(Ay),-(Ax)
    {&M68K_OpAndToEa<M68K_SZ_B, M68K_EA_AI>, 0xF1F8, 0xC110, {12, 12, 8}, 0}, // AND.B Dx,AI
    {&M68K_OpAndToEa<M68K_SZ_B, M68K_EA_PI>, 0xF1F8, 0xC118, {12, 12, 8}, 0}, // AND.B Dx,PI
    {&M68K_OpAndToEa<M68K_SZ_B, M68K_EA_PD>, 0xF1F8, 0xC120, {14, 14, 9}, 0}, // AND.B Dx,PD
    {&M68K_OpAndToEa<M68K_SZ_B, M68K_EA_DI>, 0xF1F8, 0xC128, {16, 16, 9}, 0}, // AND.B Dx,DI
    {&M68K_OpAndToEa<M68K_SZ_B, M68K_EA_IX>, 0xF1F8, 0xC130, {18, 18, 11}, 0}, // AND.B Dx,IX
    {&M68K_OpExgDD, 0xF1F8, 0xC140, {6, 6, 2}, 0}, // EXG Dx,Dy
    {&M68K_OpExgAA, 0xF1F8, 0xC148, {6, 6, 2}, 0}, // EXG Ax,Ay
    {&M68K_OpAndToEa<M68K_SZ_W, M68K_EA_AI>, 0xF1F8, 0xC150, {12, 12, 8}, 0}, // AND.W Dx,AI
    {&M68K_OpAndToEa<M68K_SZ_W, M68K_EA_PI>, 0xF1F8, 0xC158, {12, 12, 8}, 0}, // AND.W Dx,PI
    {&M68K_OpAndToEa<M68K_SZ_W, M68K_EA_PD>, 0xF1F8, 0xC160, {14, 14, 9}, 0}, // AND.W Dx,PD
    {&M68K_OpAndToEa<M68K_SZ_W, M68K_EA_DI>, 0xF1F8, 0xC168, {16, 16, 9}, 0}, // AND.W Dx,DI
    {&M68K_OpAndToEa<M68K_SZ_W, M68K_EA_IX>, 0xF1F8, 0xC170, {18, 18, 11}, 0}, // AND.W Dx,IX
    {&M68K_OpExgDA, 0xF1F8, 0xC188, {6, 6, 2}, 0}, // EXG Dx,Ay
    {&M68K_OpAndToEa<M68K_SZ_L, M68K_EA_AI>, 0xF1F8, 0xC190, {20, 20, 8}, 0}, // AND.L Dx,AI
    {&M68K_OpAndToEa<M68K_SZ_L, M68K_EA_PI>, 0xF1F8, 0xC198, {20, 20, 8}, 0}, // AND.L Dx,PI
    {&M68K_OpAndToEa<M68K_SZ_L, M68K_EA_PD>, 0xF1F8, 0xC1A0, {22, 22, 9}, 0}, // AND.L Dx,PD
    {&M68K_OpAndToEa<M68K_SZ_L, M68K_EA_DI>, 0xF1F8, 0xC1A8, {24, 24, 9}, 0}, // AND.L Dx,DI
    {&M68K_OpAndToEa<M68K_SZ_L, M68K_EA_IX>, 0xF1F8, 0xC1B0, {26, 26, 11}, 0}, // AND.L Dx,IX
    {&M68K_OpMulsW_D, 0xF1F8, 0xC1C0, {54, 32, 27}, 0}, // MULS.W D,Dx
    {&M68K_OpMulsW_Ai, 0xF1F8, 0xC1D0, {58, 36, 31}, 0}, // MULS.W AI,Dx
    {&M68K_OpMulsW_Pi, 0xF1F8, 0xC1D8, {58, 36, 31}, 0}, // MULS.W PI,Dx
    {&M68K_OpMulsW_Pd, 0xF1F8, 0xC1E0, {60, 38, 32}, 0}, // MULS.W PD,Dx
    {&M68K_OpMulsW_Di, 0xF1F8, 0xC1E8, {62, 40, 32}, 0}, // MULS.W DI,Dx
    {&M68K_OpMulsW_Ix, 0xF1F8, 0xC1F0, {64, 42, 34}, 0}, // MULS.W IX,Dx
    {&M68K_OpAddToD<M68K_SZ_B, M68K_EA_D>, 0xF1F8, 0xD000, {4, 4, 2}, 0}, // ADD.B D,Dx
    {&M68K_OpAddToD<M68K_SZ_B, M68K_EA_AI>, 0xF1F8, 0xD010, {8, 8, 6}, 0}, // ADD.B AI,Dx
    {&M68K_OpAddToD<M68K_SZ_B, M68K_EA_PI>, 0xF1F8, 0xD018, {8, 8, 6}, 0}, // ADD.B PI,Dx
    {&M68K_OpAddToD<M68K_SZ_B, M68K_EA_PD>, 0xF1F8, 0xD020, {10, 10, 7}, 0}, // ADD.B PD,Dx
    {&M68K_OpAddToD<M68K_SZ_B, M68K_EA_DI>, 0xF1F8, 0xD028, {12, 12, 7}, 0}, // ADD.B DI,Dx
    {&M68K_OpAddToD<M68K_SZ_B, M68K_EA_IX>, 0xF1F8, 0xD030, {14, 14, 9}, 0}, // ADD.B IX,Dx
    {&M68K_OpAddToD<M68K_SZ_W, M68K_EA_D>, 0xF1F8, 0xD040, {4, 4, 2}, 0}, // ADD.W D,Dx
    {&M68K_OpAddToD<M68K_SZ_W, M68K_EA_A>, 0xF1F8, 0xD048, {4, 4, 2}, 0}, // ADD.W A,Dx
    {&M68K_OpAddToD<M68K_SZ_W, M68K_EA_AI>, 0xF1F8, 0xD050, {8, 8, 6}, 0}, // ADD.W AI,Dx
    {&M68K_OpAddToD<M68K_SZ_W, M68K_EA_PI>, 0xF1F8, 0xD058, {8, 8, 6}, 0}, // ADD.W PI,Dx
    {&M68K_OpAddToD<M68K_SZ_W, M68K_EA_PD>, 0xF1F8, 0xD060, {10, 10, 7}, 0}, // ADD.W PD,Dx
    {&M68K_OpAddToD<M68K_SZ_W, M68K_EA_DI>, 0xF1F8, 0xD068, {12, 12, 7}, 0}, // ADD.W DI,Dx
    {&M68K_OpAddToD<M68K_SZ_W, M68K_EA_IX>, 0xF1F8, 0xD070, {14, 14, 9}, 0}, // ADD.W IX,Dx
    {&M68K_OpAddToD<M68K_SZ_L, M68K_EA_D>, 0xF1F8, 0xD080, {6, 6, 2}, 0}, // ADD.L D,Dx
    {&M68K_OpAddToD<M68K_SZ_L, M68K_EA_A>, 0xF1F8, 0xD088, {6, 6, 2}, 0}, // ADD.L A,Dx
    {&M68K_OpAddToD<M68K_SZ_L, M68K_EA_AI>, 0xF1F8, 0xD090, {14, 14, 6}, 0}, // ADD.L AI,Dx
    {&M68K_OpAddToD<M68K_SZ_L, M68K_EA_PI>, 0xF1F8, 0xD098, {14, 14, 6}, 0}, // ADD.L PI,Dx
    {&M68K_OpAddToD<M68K_SZ_L, M68K_EA_PD>, 0xF1F8, 0xD0A0, {16, 16, 7}, 0}, // ADD.L PD,Dx
    {&M68K_OpAddToD<M68K_SZ_L, M68K_EA_DI>, 0xF1F8, 0xD0A8, {18, 18, 7}, 0}, // ADD.L DI,Dx
    {&M68K_OpAddToD<M68K_SZ_L, M68K_EA_IX>, 0xF1F8, 0xD0B0, {20, 20, 9}, 0}, // ADD.L IX,Dx
    {&M68K_OpAdda<M68K_SZ_W, M68K_EA_D>, 0xF1F8, 0xD0C0, {8, 8, 2}, 0}, // ADDA.W D,Ax
    {&M68K_OpAdda<M68K_SZ_W, M68K_EA_A>, 0xF1F8, 0xD0C8, {8, 8, 2}, 0}, // ADDA.W A,Ax
    {&M68K_OpAdda<M68K_SZ_W, M68K_EA_AI>, 0xF1F8, 0xD0D0, {12, 12, 6}, 0}, // ADDA.W AI,Ax
    {&M68K_OpAdda<M68K_SZ_W, M68K_EA_PI>, 0xF1F8, 0xD0D8, {12, 12, 6}, 0}, // ADDA.W PI,Ax
    {&M68K_OpAdda<M68K_SZ_W, M68K_EA_PD>, 0xF1F8, 0xD0E0, {14, 14, 7}, 0}, // ADDA.W PD,Ax
    {&M68K_OpAdda<M68K_SZ_W, M68K_EA_DI>, 0xF1F8, 0xD0E8, {16, 16, 7}, 0}, // ADDA.W DI,Ax
    {&M68K_OpAdda<M68K_SZ_W, M68K_EA_IX>, 0xF1F8, 0xD0F0, {18, 18, 9}, 0}, // ADDA.W IX,Ax
    {&M68K_OpAddxD<M68K_SZ_B>, 0xF1F8, 0xD100, {4, 4, 2}, 0}, // ADDX.B Dy,Dx
    {&M68K_OpAddxM<M68K_SZ_B, 0, 0>, 0xF1F8, 0xD108, {18, 18, 12}, 0}, // ADDX.B -(Ay),-(Ax)
    {&M68K_OpAddToEa<M68K_SZ_B, M68K_EA_AI>, 0xF1F8, 0xD110, {12, 12, 8}, 0}, // ADD.B Dx,AI
    {&M68K_OpAddToEa<M68K_SZ_B, M68K_EA_PI>, 0xF1F8, 0xD118, {12, 12, 8}, 0}, // ADD.B Dx,PI
    {&M68K_OpAddToEa<M68K_SZ_B, M68K_EA_PD>, 0xF1F8, 0xD120, {14, 14, 9}, 0}, // ADD.B Dx,PD
    {&M68K_OpAddToEa<M68K_SZ_B, M68K_EA_DI>, 0xF1F8, 0xD128, {16, 16, 9}, 0}, // ADD.B Dx,DI
    {&M68K_OpAddToEa<M68K_SZ_B, M68K_EA_IX>, 0xF1F8, 0xD130, {18, 18, 11}, 0}, // ADD.B Dx,IX
    {&M68K_OpAddxD<M68K_SZ_W>, 0xF1F8, 0xD140, {4, 4, 2}, 0}, // ADDX.W Dy,Dx
    {&M68K_OpAddxM<M68K_SZ_W, 0, 0>, 0xF1F8, 0xD148, {18, 18, 12}, 0}, // ADDX.W -(Ay),-(Ax)
    {&M68K_OpAddToEa<M68K_SZ_W, M68K_EA_AI>, 0xF1F8, 0xD150, {12, 12, 8}, 0}, // ADD.W Dx,AI
    {&M68K_OpAddToEa<M68K_SZ_W, M68K_EA_PI>, 0xF1F8, 0xD158, {12, 12, 8}, 0}, // ADD.W Dx,PI
    {&M68K_OpAddToEa<M68K_SZ_W, M68K_EA_PD>, 0xF1F8, 0xD160, {14, 14, 9}, 0}, // ADD.W Dx,PD
    {&M68K_OpAddToEa<M68K_SZ_W, M68K_EA_DI>, 0xF1F8, 0xD168, {16, 16, 9}, 0}, // ADD.W Dx,DI
    {&M68K_OpAddToEa<M68K_SZ_W, M68K_EA_IX>, 0xF1F8, 0xD170, {18, 18, 11}, 0}, // ADD.W Dx,IX
    {&M68K_OpAddxD<M68K_SZ_L>, 0xF1F8, 0xD180, {8, 6, 2}, 0}, // ADDX.L Dy,Dx
    {&M68K_OpAddxM<M68K_SZ_L, 0, 0>, 0xF1F8, 0xD188, {30, 30, 12}, 0}, // ADDX.L -(Ay),-(Ax)
    {&M68K_OpAddToEa<M68K_SZ_L, M68K_EA_AI>, 0xF1F8, 0xD190, {20, 20, 8}, 0}, // ADD.L Dx,AI
    {&M68K_OpAddToEa<M68K_SZ_L, M68K_EA_PI>, 0xF1F8, 0xD198, {20, 20, 8}, 0}, // ADD.L Dx,PI
    {&M68K_OpAddToEa<M68K_SZ_L, M68K_EA_PD>, 0xF1F8, 0xD1A0, {22, 22, 9}, 0}, // ADD.L Dx,PD
    {&M68K_OpAddToEa<M68K_SZ_L, M68K_EA_DI>, 0xF1F8, 0xD1A8, {24, 24, 9}, 0}, // ADD.L Dx,DI
    {&M68K_OpAddToEa<M68K_SZ_L, M68K_EA_IX>, 0xF1F8, 0xD1B0, {26, 26, 11}, 0}, // ADD.L Dx,IX
    {&M68K_OpAdda<M68K_SZ_L, M68K_EA_D>, 0xF1F8, 0xD1C0, {6, 6, 2}, 0}, // ADDA.L D,Ax
    {&M68K_OpAdda<M68K_SZ_L, M68K_EA_A>, 0xF1F8, 0xD1C8, {6, 6, 2}, 0}, // ADDA.L A,Ax
    {&M68K_OpAdda<M68K_SZ_L, M68K_EA_AI>, 0xF1F8, 0xD1D0, {14, 14, 6}, 0}, // ADDA.L AI,Ax
    {&M68K_OpAdda<M68K_SZ_L, M68K_EA_PI>, 0xF1F8, 0xD1D8, {14, 14, 6}, 0}, // ADDA.L PI,Ax
    {&M68K_OpAdda<M68K_SZ_L, M68K_EA_PD>, 0xF1F8, 0xD1E0, {16, 16, 7}, 0}, // ADDA.L PD,Ax
    {&M68K_OpAdda<M68K_SZ_L, M68K_EA_DI>, 0xF1F8, 0xD1E8, {18, 18, 7}, 0}, // ADDA.L DI,Ax
    {&M68K_OpAdda<M68K_SZ_L, M68K_EA_IX>, 0xF1F8, 0xD1F0, {20, 20, 9}, 0}, // ADDA.L IX,Ax
    {&M68K_OpAsrImm<M68K_SZ_B>, 0xF1F8, 0xE000, {6, 6, 6}, 0}, // ASR.B #,Dy
    {&M68K_OpLsrImm<M68K_SZ_B>, 0xF1F8, 0xE008, {6, 6, 4}, 0}, // LSR.B #,Dy
    {&M68K_OpRoxrB_Q, 0xF1F8, 0xE010, {6, 6, 8}, 0}, // ROXR.B #,Dy
    {&M68K_OpRorB_Q, 0xF1F8, 0xE018, {6, 6, 8}, 0}, // ROR.B #,Dy
    {&M68K_OpAsrReg<M68K_SZ_B>, 0xF1F8, 0xE020, {6, 6, 6}, 0}, // ASR.B Dx,Dy
    {&M68K_OpLsrReg<M68K_SZ_B>, 0xF1F8, 0xE028, {6, 6, 6}, 0}, // LSR.B Dx,Dy
    {&M68K_OpRoxrB_R, 0xF1F8, 0xE030, {6, 6, 8}, 0}, // ROXR.B Dx,Dy
    {&M68K_OpRorB_R, 0xF1F8, 0xE038, {6, 6, 8}, 0}, // ROR.B Dx,Dy
    {&M68K_OpAsrImm<M68K_SZ_W>, 0xF1F8, 0xE040, {6, 6, 6}, 0}, // ASR.W #,Dy
    {&M68K_OpLsrImm<M68K_SZ_W>, 0xF1F8, 0xE048, {6, 6, 4}, 0}, // LSR.W #,Dy
    {&M68K_OpRoxrW_Q, 0xF1F8, 0xE050, {6, 6, 8}, 0}, // ROXR.W #,Dy
    {&M68K_OpRorW_Q, 0xF1F8, 0xE058, {6, 6, 8}, 0}, // ROR.W #,Dy
    {&M68K_OpAsrReg<M68K_SZ_W>, 0xF1F8, 0xE060, {6, 6, 6}, 0}, // ASR.W Dx,Dy
    {&M68K_OpLsrReg<M68K_SZ_W>, 0xF1F8, 0xE068, {6, 6, 6}, 0}, // LSR.W Dx,Dy
    {&M68K_OpRoxrW_R, 0xF1F8, 0xE070, {6, 6, 8}, 0}, // ROXR.W Dx,Dy
    {&M68K_OpRorW_R, 0xF1F8, 0xE078, {6, 6, 8}, 0}, // ROR.W Dx,Dy
    {&M68K_OpAsrImm<M68K_SZ_L>, 0xF1F8, 0xE080, {8, 8, 6}, 0}, // ASR.L #,Dy
    {&M68K_OpLsrImm<M68K_SZ_L>, 0xF1F8, 0xE088, {8, 8, 4}, 0}, // LSR.L #,Dy
    {&M68K_OpRoxrL_Q, 0xF1F8, 0xE090, {8, 8, 8}, 0}, // ROXR.L #,Dy
    {&M68K_OpRorL_Q, 0xF1F8, 0xE098, {8, 8, 8}, 0}, // ROR.L #,Dy
    {&M68K_OpAsrReg<M68K_SZ_L>, 0xF1F8, 0xE0A0, {8, 8, 6}, 0}, // ASR.L Dx,Dy
    {&M68K_OpLsrReg<M68K_SZ_L>, 0xF1F8, 0xE0A8, {8, 8, 6}, 0}, // LSR.L Dx,Dy
    {&M68K_OpRoxrL_R, 0xF1F8, 0xE0B0, {8, 8, 8}, 0}, // ROXR.L Dx,Dy
    {&M68K_OpRorL_R, 0xF1F8, 0xE0B8, {8, 8, 8}, 0}, // ROR.L Dx,Dy
    {&M68K_OpAslImm<M68K_SZ_B>, 0xF1F8, 0xE100, {6, 6, 8}, 0}, // ASL.B #,Dy
    {&M68K_OpLslImm<M68K_SZ_B>, 0xF1F8, 0xE108, {6, 6, 4}, 0}, // LSL.B #,Dy
    {&M68K_OpRoxlB_Q, 0xF1F8, 0xE110, {6, 6, 8}, 0}, // ROXL.B #,Dy
    {&M68K_OpRolB_Q, 0xF1F8, 0xE118, {6, 6, 8}, 0}, // ROL.B #,Dy
    {&M68K_OpAslReg<M68K_SZ_B>, 0xF1F8, 0xE120, {6, 6, 8}, 0}, // ASL.B Dx,Dy
    {&M68K_OpLslReg<M68K_SZ_B>, 0xF1F8, 0xE128, {6, 6, 6}, 0}, // LSL.B Dx,Dy
    {&M68K_OpRoxlB_R, 0xF1F8, 0xE130, {6, 6, 8}, 0}, // ROXL.B Dx,Dy
    {&M68K_OpRolB_R, 0xF1F8, 0xE138, {6, 6, 8}, 0}, // ROL.B Dx,Dy
    {&M68K_OpAslImm<M68K_SZ_W>, 0xF1F8, 0xE140, {6, 6, 8}, 0}, // ASL.W #,Dy
    {&M68K_OpLslImm<M68K_SZ_W>, 0xF1F8, 0xE148, {6, 6, 4}, 0}, // LSL.W #,Dy
    {&M68K_OpRoxlW_Q, 0xF1F8, 0xE150, {6, 6, 8}, 0}, // ROXL.W #,Dy
    {&M68K_OpRolW_Q, 0xF1F8, 0xE158, {6, 6, 8}, 0}, // ROL.W #,Dy
    {&M68K_OpAslReg<M68K_SZ_W>, 0xF1F8, 0xE160, {6, 6, 8}, 0}, // ASL.W Dx,Dy
    {&M68K_OpLslReg<M68K_SZ_W>, 0xF1F8, 0xE168, {6, 6, 6}, 0}, // LSL.W Dx,Dy
    {&M68K_OpRoxlW_R, 0xF1F8, 0xE170, {6, 6, 8}, 0}, // ROXL.W Dx,Dy
    {&M68K_OpRolW_R, 0xF1F8, 0xE178, {6, 6, 8}, 0}, // ROL.W Dx,Dy
    {&M68K_OpAslImm<M68K_SZ_L>, 0xF1F8, 0xE180, {8, 8, 8}, 0}, // ASL.L #,Dy
    {&M68K_OpLslImm<M68K_SZ_L>, 0xF1F8, 0xE188, {8, 8, 4}, 0}, // LSL.L #,Dy
    {&M68K_OpRoxlL_Q, 0xF1F8, 0xE190, {8, 8, 8}, 0}, // ROXL.L #,Dy
    {&M68K_OpRolL_Q, 0xF1F8, 0xE198, {8, 8, 8}, 0}, // ROL.L #,Dy
    {&M68K_OpAslReg<M68K_SZ_L>, 0xF1F8, 0xE1A0, {8, 8, 8}, 0}, // ASL.L Dx,Dy
    {&M68K_OpLslReg<M68K_SZ_L>, 0xF1F8, 0xE1A8, {8, 8, 6}, 0}, // LSL.L Dx,Dy
    {&M68K_OpRoxlL_R, 0xF1F8, 0xE1B0, {8, 8, 8}, 0}, // ROXL.L Dx,Dy
    {&M68K_OpRolL_R, 0xF1F8, 0xE1B8, {8, 8, 8}, 0}, // ROL.L Dx,Dy
    {&M68K_OpLine1111, 0xF1F8, 0xF048, {0, 0, 4}, 0}, // coprocessor DBcc
    {&M68K_OpLine1111, 0xF1F8, 0xF078, {0, 0, 4}, 0}, // coprocessor TRAPcc

    // mask 0xFFF0
    {&M68K_OpIllegal, 0xFFF0, 0x06C0, {0, 0, 19}, 0}, // RTM (68020)
    {&M68K_OpTrap, 0xFFF0, 0x4E40, {4, 4, 4}, 0}, // TRAP #n

    // mask 0xF1FF
    {&M68K_OpBtstDyn<M68K_EA_PI7>, 0xF1FF, 0x011F, {8, 8, 8}, 0}, // BTST Dn,PI7
    {&M68K_OpBtstDyn<M68K_EA_PD7>, 0xF1FF, 0x0127, {10, 10, 9}, 0}, // BTST Dn,PD7
    {&M68K_OpBtstDyn<M68K_EA_AW>, 0xF1FF, 0x0138, {12, 12, 8}, 0}, // BTST Dn,AW
    {&M68K_OpBtstDyn<M68K_EA_AL>, 0xF1FF, 0x0139, {16, 16, 8}, 0}, // BTST Dn,AL
    {&M68K_OpBtstDyn<M68K_EA_PCDI>, 0xF1FF, 0x013A, {12, 12, 9}, 0}, // BTST Dn,PCDI
    {&M68K_OpBtstDyn<M68K_EA_PCIX>, 0xF1FF, 0x013B, {14, 14, 11}, 0}, // BTST Dn,PCIX
    {&M68K_OpBtstDyn<M68K_EA_IMM>, 0xF1FF, 0x013C, {8, 8, 6}, 0}, // BTST Dn,IMM
    {&M68K_OpBitDyn<1, M68K_EA_PI7>, 0xF1FF, 0x015F, {12, 12, 8}, 0}, // BCHG Dn,PI7
    {&M68K_OpBitDyn<1, M68K_EA_PD7>, 0xF1FF, 0x0167, {14, 14, 9}, 0}, // BCHG Dn,PD7
    {&M68K_OpBitDyn<1, M68K_EA_AW>, 0xF1FF, 0x0178, {16, 16, 8}, 0}, // BCHG Dn,AW
    {&M68K_OpBitDyn<1, M68K_EA_AL>, 0xF1FF, 0x0179, {20, 20, 8}, 0}, // BCHG Dn,AL
    {&M68K_OpBitDyn<2, M68K_EA_PI7>, 0xF1FF, 0x019F, {12, 14, 8}, 0}, // BCLR Dn,PI7
    {&M68K_OpBitDyn<2, M68K_EA_PD7>, 0xF1FF, 0x01A7, {14, 16, 9}, 0}, // BCLR Dn,PD7
    {&M68K_OpBitDyn<2, M68K_EA_AW>, 0xF1FF, 0x01B8, {16, 18, 8}, 0}, // BCLR Dn,AW
    {&M68K_OpBitDyn<2, M68K_EA_AL>, 0xF1FF, 0x01B9, {20, 22, 8}, 0}, // BCLR Dn,AL
    {&M68K_OpBitDyn<3, M68K_EA_PI7>, 0xF1FF, 0x01DF, {12, 12, 8}, 0}, // BSET Dn,PI7
    {&M68K_OpBitDyn<3, M68K_EA_PD7>, 0xF1FF, 0x01E7, {14, 14, 9}, 0}, // BSET Dn,PD7
    {&M68K_OpBitDyn<3, M68K_EA_AW>, 0xF1FF, 0x01F8, {16, 16, 8}, 0}, // BSET Dn,AW
    {&M68K_OpBitDyn<3, M68K_EA_AL>, 0xF1FF, 0x01F9, {20, 20, 8}, 0}, // BSET Dn,AL
    {&M68K_OpMoveB_Pi7_D, 0xF1FF, 0x101F, {8, 8, 6}, 0}, // MOVE.B PI7,D
    {&M68K_OpMoveB_Pd7_D, 0xF1FF, 0x1027, {10, 10, 7}, 0}, // MOVE.B PD7,D
    {&M68K_OpMoveB_Aw_D, 0xF1FF, 0x1038, {12, 12, 6}, 0}, // MOVE.B AW,D
    {&M68K_OpMoveB_Al_D, 0xF1FF, 0x1039, {16, 16, 6}, 0}, // MOVE.B AL,D
    {&M68K_OpMoveB_Pcdi_D, 0xF1FF, 0x103A, {12, 12, 7}, 0}, // MOVE.B PCDI,D
    {&M68K_OpMoveB_Pcix_D, 0xF1FF, 0x103B, {14, 14, 9}, 0}, // MOVE.B PCIX,D
    {&M68K_OpMoveB_I_D, 0xF1FF, 0x103C, {8, 8, 4}, 0}, // MOVE.B IMM,D
    {&M68K_OpMoveB_Pi7_Ai, 0xF1FF, 0x109F, {12, 12, 9}, 0}, // MOVE.B PI7,AI
    {&M68K_OpMoveB_Pd7_Ai, 0xF1FF, 0x10A7, {14, 14, 10}, 0}, // MOVE.B PD7,AI
    {&M68K_OpMoveB_Aw_Ai, 0xF1FF, 0x10B8, {16, 16, 9}, 0}, // MOVE.B AW,AI
    {&M68K_OpMoveB_Al_Ai, 0xF1FF, 0x10B9, {20, 20, 9}, 0}, // MOVE.B AL,AI
    {&M68K_OpMoveB_Pcdi_Ai, 0xF1FF, 0x10BA, {16, 16, 10}, 0}, // MOVE.B PCDI,AI
    {&M68K_OpMoveB_Pcix_Ai, 0xF1FF, 0x10BB, {18, 18, 12}, 0}, // MOVE.B PCIX,AI
    {&M68K_OpMoveB_I_Ai, 0xF1FF, 0x10BC, {12, 12, 7}, 0}, // MOVE.B IMM,AI
    {&M68K_OpMoveB_Pi7_Pi, 0xF1FF, 0x10DF, {12, 12, 10}, 0}, // MOVE.B PI7,PI
    {&M68K_OpMoveB_Pd7_Pi, 0xF1FF, 0x10E7, {14, 14, 11}, 0}, // MOVE.B PD7,PI
    {&M68K_OpMoveB_Aw_Pi, 0xF1FF, 0x10F8, {16, 16, 10}, 0}, // MOVE.B AW,PI
    {&M68K_OpMoveB_Al_Pi, 0xF1FF, 0x10F9, {20, 20, 10}, 0}, // MOVE.B AL,PI
    {&M68K_OpMoveB_Pcdi_Pi, 0xF1FF, 0x10FA, {16, 16, 11}, 0}, // MOVE.B PCDI,PI
    {&M68K_OpMoveB_Pcix_Pi, 0xF1FF, 0x10FB, {18, 18, 13}, 0}, // MOVE.B PCIX,PI
    {&M68K_OpMoveB_I_Pi, 0xF1FF, 0x10FC, {12, 12, 8}, 0}, // MOVE.B IMM,PI
    {&M68K_OpMoveB_Pi7_Pd, 0xF1FF, 0x111F, {12, 12, 9}, 0}, // MOVE.B PI7,PD
    {&M68K_OpMoveB_Pd7_Pd, 0xF1FF, 0x1127, {14, 14, 10}, 0}, // MOVE.B PD7,PD
    {&M68K_OpMoveB_Aw_Pd, 0xF1FF, 0x1138, {16, 16, 9}, 0}, // MOVE.B AW,PD
    {&M68K_OpMoveB_Al_Pd, 0xF1FF, 0x1139, {20, 20, 9}, 0}, // MOVE.B AL,PD
    {&M68K_OpMoveB_Pcdi_Pd, 0xF1FF, 0x113A, {16, 16, 10}, 0}, // MOVE.B PCDI,PD
    {&M68K_OpMoveB_Pcix_Pd, 0xF1FF, 0x113B, {18, 18, 12}, 0}, // MOVE.B PCIX,PD
    {&M68K_OpMoveB_I_Pd, 0xF1FF, 0x113C, {12, 12, 7}, 0}, // MOVE.B IMM,PD
    {&M68K_OpMoveB_Pi7_Di, 0xF1FF, 0x115F, {16, 16, 10}, 0}, // MOVE.B PI7,DI
    {&M68K_OpMoveB_Pd7_Di, 0xF1FF, 0x1167, {18, 18, 11}, 0}, // MOVE.B PD7,DI
    {&M68K_OpMoveB_Aw_Di, 0xF1FF, 0x1178, {20, 20, 10}, 0}, // MOVE.B AW,DI
    {&M68K_OpMoveB_Al_Di, 0xF1FF, 0x1179, {24, 24, 10}, 0}, // MOVE.B AL,DI
    {&M68K_OpMoveB_Pcdi_Di, 0xF1FF, 0x117A, {20, 20, 11}, 0}, // MOVE.B PCDI,DI
    {&M68K_OpMoveB_Pcix_Di, 0xF1FF, 0x117B, {22, 22, 13}, 0}, // MOVE.B PCIX,DI
    {&M68K_OpMoveB_I_Di, 0xF1FF, 0x117C, {16, 16, 8}, 0}, // MOVE.B IMM,DI
    {&M68K_OpMoveB_Pi7_Ix, 0xF1FF, 0x119F, {18, 18, 12}, 0}, // MOVE.B PI7,IX
    {&M68K_OpMoveB_Pd7_Ix, 0xF1FF, 0x11A7, {20, 20, 13}, 0}, // MOVE.B PD7,IX
    {&M68K_OpMoveB_Aw_Ix, 0xF1FF, 0x11B8, {22, 22, 12}, 0}, // MOVE.B AW,IX
    {&M68K_OpMoveB_Al_Ix, 0xF1FF, 0x11B9, {26, 26, 12}, 0}, // MOVE.B AL,IX
    {&M68K_OpMoveB_Pcdi_Ix, 0xF1FF, 0x11BA, {22, 22, 13}, 0}, // MOVE.B PCDI,IX
    {&M68K_OpMoveB_Pcix_Ix, 0xF1FF, 0x11BB, {24, 24, 15}, 0}, // MOVE.B PCIX,IX
    {&M68K_OpMoveB_I_Ix, 0xF1FF, 0x11BC, {18, 18, 10}, 0}, // MOVE.B IMM,IX
    {&M68K_OpMoveL_Aw_D, 0xF1FF, 0x2038, {16, 16, 6}, 0}, // MOVE.L AW,D
    {&M68K_OpMoveL_Al_D, 0xF1FF, 0x2039, {20, 20, 6}, 0}, // MOVE.L AL,D
    {&M68K_OpMoveL_Pcdi_D, 0xF1FF, 0x203A, {16, 16, 7}, 0}, // MOVE.L PCDI,D
    {&M68K_OpMoveL_Pcix_D, 0xF1FF, 0x203B, {18, 18, 9}, 0}, // MOVE.L PCIX,D
    {&M68K_OpMoveL_I_D, 0xF1FF, 0x203C, {12, 12, 6}, 0}, // MOVE.L IMM,D
    {&M68K_OpMoveaL_Aw, 0xF1FF, 0x2078, {16, 16, 6}, 0}, // MOVEA.L AW,Ax
    {&M68K_OpMoveaL_Al, 0xF1FF, 0x2079, {20, 20, 6}, 0}, // MOVEA.L AL,Ax
    {&M68K_OpMoveaL_Pcdi, 0xF1FF, 0x207A, {16, 16, 7}, 0}, // MOVEA.L PCDI,Ax
    {&M68K_OpMoveaL_Pcix, 0xF1FF, 0x207B, {18, 18, 9}, 0}, // MOVEA.L PCIX,Ax
    {&M68K_OpLea<M68K_EA_AL>, 0xF1FF, 0x207C, {12, 12, 6}, 0}, // MOVEA.L IMM,Ax
    {&M68K_OpMoveL_Aw_Ai, 0xF1FF, 0x20B8, {24, 24, 9}, 0}, // MOVE.L AW,AI
    {&M68K_OpMoveL_Al_Ai, 0xF1FF, 0x20B9, {28, 28, 9}, 0}, // MOVE.L AL,AI
    {&M68K_OpMoveL_Pcdi_Ai, 0xF1FF, 0x20BA, {24, 24, 10}, 0}, // MOVE.L PCDI,AI
    {&M68K_OpMoveL_Pcix_Ai, 0xF1FF, 0x20BB, {26, 26, 12}, 0}, // MOVE.L PCIX,AI
    {&M68K_OpMoveL_I_Ai, 0xF1FF, 0x20BC, {20, 20, 9}, 0}, // MOVE.L IMM,AI
    {&M68K_OpMoveL_Aw_Pi, 0xF1FF, 0x20F8, {24, 24, 10}, 0}, // MOVE.L AW,PI
    {&M68K_OpMoveL_Al_Pi, 0xF1FF, 0x20F9, {28, 28, 10}, 0}, // MOVE.L AL,PI
    {&M68K_OpMoveL_Pcdi_Pi, 0xF1FF, 0x20FA, {24, 24, 11}, 0}, // MOVE.L PCDI,PI
    {&M68K_OpMoveL_Pcix_Pi, 0xF1FF, 0x20FB, {26, 26, 13}, 0}, // MOVE.L PCIX,PI
    {&M68K_OpMoveL_I_Pi, 0xF1FF, 0x20FC, {20, 20, 10}, 0}, // MOVE.L IMM,PI
    {&M68K_OpMoveL_Aw_Pd, 0xF1FF, 0x2138, {24, 26, 9}, 0}, // MOVE.L AW,PD
    {&M68K_OpMoveL_Al_Pd, 0xF1FF, 0x2139, {28, 30, 9}, 0}, // MOVE.L AL,PD
    {&M68K_OpMoveL_Pcdi_Pd, 0xF1FF, 0x213A, {24, 26, 10}, 0}, // MOVE.L PCDI,PD
    {&M68K_OpMoveL_Pcix_Pd, 0xF1FF, 0x213B, {26, 28, 12}, 0}, // MOVE.L PCIX,PD
    {&M68K_OpMoveL_I_Pd, 0xF1FF, 0x213C, {20, 22, 9}, 0}, // MOVE.L IMM,PD
    {&M68K_OpMoveL_Aw_Di, 0xF1FF, 0x2178, {28, 28, 10}, 0}, // MOVE.L AW,DI
    {&M68K_OpMoveL_Al_Di, 0xF1FF, 0x2179, {32, 32, 10}, 0}, // MOVE.L AL,DI
    {&M68K_OpMoveL_Pcdi_Di, 0xF1FF, 0x217A, {28, 28, 11}, 0}, // MOVE.L PCDI,DI
    {&M68K_OpMoveL_Pcix_Di, 0xF1FF, 0x217B, {30, 30, 13}, 0}, // MOVE.L PCIX,DI
    {&M68K_OpMoveL_I_Di, 0xF1FF, 0x217C, {24, 24, 10}, 0}, // MOVE.L IMM,DI
    {&M68K_OpMoveL_Aw_Ix, 0xF1FF, 0x21B8, {30, 30, 12}, 0}, // MOVE.L AW,IX
    {&M68K_OpMoveL_Al_Ix, 0xF1FF, 0x21B9, {34, 34, 12}, 0}, // MOVE.L AL,IX
    {&M68K_OpMoveL_Pcdi_Ix, 0xF1FF, 0x21BA, {30, 30, 13}, 0}, // MOVE.L PCDI,IX
    {&M68K_OpMoveL_Pcix_Ix, 0xF1FF, 0x21BB, {32, 32, 15}, 0}, // MOVE.L PCIX,IX
    {&M68K_OpMoveL_I_Ix, 0xF1FF, 0x21BC, {26, 26, 12}, 0}, // MOVE.L IMM,IX
    {&M68K_OpMoveW_Aw_D, 0xF1FF, 0x3038, {12, 12, 6}, 0}, // MOVE.W AW,D
    {&M68K_OpMoveW_Al_D, 0xF1FF, 0x3039, {16, 16, 6}, 0}, // MOVE.W AL,D
    {&M68K_OpMoveW_Pcdi_D, 0xF1FF, 0x303A, {12, 12, 7}, 0}, // MOVE.W PCDI,D
    {&M68K_OpMoveW_Pcix_D, 0xF1FF, 0x303B, {14, 14, 9}, 0}, // MOVE.W PCIX,D
    {&M68K_OpMoveW_I_D, 0xF1FF, 0x303C, {8, 8, 4}, 0}, // MOVE.W IMM,D
    {&M68K_OpMoveaW_Aw, 0xF1FF, 0x3078, {12, 12, 6}, 0}, // MOVEA.W AW,Ax
    {&M68K_OpMoveaW_Al, 0xF1FF, 0x3079, {16, 16, 6}, 0}, // MOVEA.W AL,Ax
    {&M68K_OpMoveaW_Pcdi, 0xF1FF, 0x307A, {12, 12, 7}, 0}, // MOVEA.W PCDI,Ax
    {&M68K_OpMoveaW_Pcix, 0xF1FF, 0x307B, {14, 14, 9}, 0}, // MOVEA.W PCIX,Ax
    {&M68K_OpLea<M68K_EA_AW>, 0xF1FF, 0x307C, {8, 8, 4}, 0}, // MOVEA.W IMM,Ax
    {&M68K_OpMoveW_Aw_Ai, 0xF1FF, 0x30B8, {16, 16, 9}, 0}, // MOVE.W AW,AI
    {&M68K_OpMoveW_Al_Ai, 0xF1FF, 0x30B9, {20, 20, 9}, 0}, // MOVE.W AL,AI
    {&M68K_OpMoveW_Pcdi_Ai, 0xF1FF, 0x30BA, {16, 16, 10}, 0}, // MOVE.W PCDI,AI
    {&M68K_OpMoveW_Pcix_Ai, 0xF1FF, 0x30BB, {18, 18, 12}, 0}, // MOVE.W PCIX,AI
    {&M68K_OpMoveW_I_Ai, 0xF1FF, 0x30BC, {12, 12, 7}, 0}, // MOVE.W IMM,AI
    {&M68K_OpMoveW_Aw_Pi, 0xF1FF, 0x30F8, {16, 16, 10}, 0}, // MOVE.W AW,PI
    {&M68K_OpMoveW_Al_Pi, 0xF1FF, 0x30F9, {20, 20, 10}, 0}, // MOVE.W AL,PI
    {&M68K_OpMoveW_Pcdi_Pi, 0xF1FF, 0x30FA, {16, 16, 11}, 0}, // MOVE.W PCDI,PI
    {&M68K_OpMoveW_Pcix_Pi, 0xF1FF, 0x30FB, {18, 18, 13}, 0}, // MOVE.W PCIX,PI
    {&M68K_OpMoveW_I_Pi, 0xF1FF, 0x30FC, {12, 12, 8}, 0}, // MOVE.W IMM,PI
    {&M68K_OpMoveW_Aw_Pd, 0xF1FF, 0x3138, {16, 16, 9}, 0}, // MOVE.W AW,PD
    {&M68K_OpMoveW_Al_Pd, 0xF1FF, 0x3139, {20, 20, 9}, 0}, // MOVE.W AL,PD
    {&M68K_OpMoveW_Pcdi_Pd, 0xF1FF, 0x313A, {16, 16, 10}, 0}, // MOVE.W PCDI,PD
    {&M68K_OpMoveW_Pcix_Pd, 0xF1FF, 0x313B, {18, 18, 12}, 0}, // MOVE.W PCIX,PD
    {&M68K_OpMoveW_I_Pd, 0xF1FF, 0x313C, {12, 12, 7}, 0}, // MOVE.W IMM,PD
    {&M68K_OpMoveW_Aw_Di, 0xF1FF, 0x3178, {20, 20, 10}, 0}, // MOVE.W AW,DI
    {&M68K_OpMoveW_Al_Di, 0xF1FF, 0x3179, {24, 24, 10}, 0}, // MOVE.W AL,DI
    {&M68K_OpMoveW_Pcdi_Di, 0xF1FF, 0x317A, {20, 20, 11}, 0}, // MOVE.W PCDI,DI
    {&M68K_OpMoveW_Pcix_Di, 0xF1FF, 0x317B, {22, 22, 13}, 0}, // MOVE.W PCIX,DI
    {&M68K_OpMoveW_I_Di, 0xF1FF, 0x317C, {16, 16, 8}, 0}, // MOVE.W IMM,DI
    {&M68K_OpMoveW_Aw_Ix, 0xF1FF, 0x31B8, {22, 22, 12}, 0}, // MOVE.W AW,IX
    {&M68K_OpMoveW_Al_Ix, 0xF1FF, 0x31B9, {26, 26, 12}, 0}, // MOVE.W AL,IX
    {&M68K_OpMoveW_Pcdi_Ix, 0xF1FF, 0x31BA, {22, 22, 13}, 0}, // MOVE.W PCDI,IX
    {&M68K_OpMoveW_Pcix_Ix, 0xF1FF, 0x31BB, {24, 24, 15}, 0}, // MOVE.W PCIX,IX
    {&M68K_OpMoveW_I_Ix, 0xF1FF, 0x31BC, {18, 18, 10}, 0}, // MOVE.W IMM,IX
    {&M68K_OpIllegal, 0xF1FF, 0x4138, {0, 0, 8}, 0}, // CHK.L AW (68020)
    {&M68K_OpIllegal, 0xF1FF, 0x4139, {0, 0, 8}, 0}, // CHK.L AL (68020)
    {&M68K_OpIllegal, 0xF1FF, 0x413A, {0, 0, 8}, 0}, // CHK.L PCDI (68020)
    {&M68K_OpIllegal, 0xF1FF, 0x413B, {0, 0, 8}, 0}, // CHK.L PCIX (68020)
    {&M68K_OpIllegal, 0xF1FF, 0x413C, {0, 0, 8}, 0}, // CHK.L IMM (68020)
    {&M68K_OpChk<M68K_EA_AW>, 0xF1FF, 0x41B8, {18, 16, 12}, 0}, // CHK.W AW,Dx
    {&M68K_OpChk<M68K_EA_AL>, 0xF1FF, 0x41B9, {22, 20, 12}, 0}, // CHK.W AL,Dx
    {&M68K_OpChk<M68K_EA_PCDI>, 0xF1FF, 0x41BA, {18, 16, 13}, 0}, // CHK.W PCDI,Dx
    {&M68K_OpChk<M68K_EA_PCIX>, 0xF1FF, 0x41BB, {20, 18, 15}, 0}, // CHK.W PCIX,Dx
    {&M68K_OpChk<M68K_EA_IMM>, 0xF1FF, 0x41BC, {14, 12, 10}, 0}, // CHK.W IMM,Dx
    {&M68K_OpLea<M68K_EA_AW>, 0xF1FF, 0x41F8, {8, 8, 6}, 0}, // LEA AW,Ax
    {&M68K_OpLea<M68K_EA_AL>, 0xF1FF, 0x41F9, {12, 12, 6}, 0}, // LEA AL,Ax
    {&M68K_OpLea<M68K_EA_PCDI>, 0xF1FF, 0x41FA, {8, 8, 7}, 0}, // LEA PCDI,Ax
    {&M68K_OpLea<M68K_EA_PCIX>, 0xF1FF, 0x41FB, {12, 12, 9}, 0}, // LEA PCIX,Ax
    {&M68K_OpAddq<M68K_SZ_B, M68K_EA_PI7>, 0xF1FF, 0x501F, {12, 12, 8}, 0}, // ADDQ.B #,PI7
    {&M68K_OpAddq<M68K_SZ_B, M68K_EA_PD7>, 0xF1FF, 0x5027, {14, 14, 9}, 0}, // ADDQ.B #,PD7
    {&M68K_OpAddq<M68K_SZ_B, M68K_EA_AW>, 0xF1FF, 0x5038, {16, 16, 8}, 0}, // ADDQ.B #,AW
    {&M68K_OpAddq<M68K_SZ_B, M68K_EA_AL>, 0xF1FF, 0x5039, {20, 20, 8}, 0}, // ADDQ.B #,AL
    {&M68K_OpAddq<M68K_SZ_W, M68K_EA_AW>, 0xF1FF, 0x5078, {16, 16, 8}, 0}, // ADDQ.W #,AW
    {&M68K_OpAddq<M68K_SZ_W, M68K_EA_AL>, 0xF1FF, 0x5079, {20, 20, 8}, 0}, // ADDQ.W #,AL
    {&M68K_OpAddq<M68K_SZ_L, M68K_EA_AW>, 0xF1FF, 0x50B8, {24, 24, 8}, 0}, // ADDQ.L #,AW
    {&M68K_OpAddq<M68K_SZ_L, M68K_EA_AL>, 0xF1FF, 0x50B9, {28, 28, 8}, 0}, // ADDQ.L #,AL
    {&M68K_OpSubqB_Pi7, 0xF1FF, 0x511F, {12, 12, 8}, 0}, // SUBQ.B #,PI7
    {&M68K_OpSubqB_Pd7, 0xF1FF, 0x5127, {14, 14, 9}, 0}, // SUBQ.B #,PD7
    {&M68K_OpSubqB_Aw, 0xF1FF, 0x5138, {16, 16, 8}, 0}, // SUBQ.B #,AW
    {&M68K_OpSubqB_Al, 0xF1FF, 0x5139, {20, 20, 8}, 0}, // SUBQ.B #,AL
    {&M68K_OpSubqW_Aw, 0xF1FF, 0x5178, {16, 16, 8}, 0}, // SUBQ.W #,AW
    {&M68K_OpSubqW_Al, 0xF1FF, 0x5179, {20, 20, 8}, 0}, // SUBQ.W #,AL
    {&M68K_OpSubqL_Aw, 0xF1FF, 0x51B8, {24, 24, 8}, 0}, // SUBQ.L #,AW
    {&M68K_OpSubqL_Al, 0xF1FF, 0x51B9, {28, 28, 8}, 0}, // SUBQ.L #,AL
    {&M68K_OpOrB_Pi7_D, 0xF1FF, 0x801F, {8, 8, 6}, 0}, // OR.B PI7,Dx
    {&M68K_OpOrB_Pd7_D, 0xF1FF, 0x8027, {10, 10, 7}, 0}, // OR.B PD7,Dx
    {&M68K_OpOrB_Aw_D, 0xF1FF, 0x8038, {12, 12, 6}, 0}, // OR.B AW,Dx
    {&M68K_OpOrB_Al_D, 0xF1FF, 0x8039, {16, 16, 6}, 0}, // OR.B AL,Dx
    {&M68K_OpOrB_Pcdi_D, 0xF1FF, 0x803A, {12, 12, 7}, 0}, // OR.B PCDI,Dx
    {&M68K_OpOrB_Pcix_D, 0xF1FF, 0x803B, {14, 14, 9}, 0}, // OR.B PCIX,Dx
    {&M68K_OpOrB_I_D, 0xF1FF, 0x803C, {10, 8, 4}, 0}, // OR.B IMM,Dx
    {&M68K_OpOrW_Aw_D, 0xF1FF, 0x8078, {12, 12, 6}, 0}, // OR.W AW,Dx
    {&M68K_OpOrW_Al_D, 0xF1FF, 0x8079, {16, 16, 6}, 0}, // OR.W AL,Dx
    {&M68K_OpOrW_Pcdi_D, 0xF1FF, 0x807A, {12, 12, 7}, 0}, // OR.W PCDI,Dx
    {&M68K_OpOrW_Pcix_D, 0xF1FF, 0x807B, {14, 14, 9}, 0}, // OR.W PCIX,Dx
    {&M68K_OpOrW_I_D, 0xF1FF, 0x807C, {10, 8, 4}, 0}, // OR.W IMM,Dx
    {&M68K_OpOrL_Aw_D, 0xF1FF, 0x80B8, {18, 18, 6}, 0}, // OR.L AW,Dx
    {&M68K_OpOrL_Al_D, 0xF1FF, 0x80B9, {22, 22, 6}, 0}, // OR.L AL,Dx
    {&M68K_OpOrL_Pcdi_D, 0xF1FF, 0x80BA, {18, 18, 7}, 0}, // OR.L PCDI,Dx
    {&M68K_OpOrL_Pcix_D, 0xF1FF, 0x80BB, {20, 20, 9}, 0}, // OR.L PCIX,Dx
    {&M68K_OpOrL_I_D, 0xF1FF, 0x80BC, {16, 14, 6}, 0}, // OR.L IMM,Dx
    {&M68K_OpDivu<M68K_EA_AW>, 0xF1FF, 0x80F8, {148, 116, 48}, 0}, // DIVU.W AW,Dx
    {&M68K_OpDivu<M68K_EA_AL>, 0xF1FF, 0x80F9, {152, 120, 48}, 0}, // DIVU.W AL,Dx
    {&M68K_OpDivu<M68K_EA_PCDI>, 0xF1FF, 0x80FA, {148, 116, 49}, 0}, // DIVU.W PCDI,Dx
    {&M68K_OpDivu<M68K_EA_PCIX>, 0xF1FF, 0x80FB, {150, 118, 51}, 0}, // DIVU.W PCIX,Dx
    {&M68K_OpDivu<M68K_EA_IMM>, 0xF1FF, 0x80FC, {144, 112, 46}, 0}, // DIVU.W IMM,Dx
    {&M68K_OpSbcd_Pd7_Pd, 0xF1FF, 0x810F, {18, 18, 16}, 0}, // SBCD -(A7),-(Ax)
    {&M68K_OpOrB_D_Pi7, 0xF1FF, 0x811F, {12, 12, 8}, 0}, // OR.B Dx,PI7
    {&M68K_OpOrB_D_Pd7, 0xF1FF, 0x8127, {14, 14, 9}, 0}, // OR.B Dx,PD7
    {&M68K_OpOrB_D_Aw, 0xF1FF, 0x8138, {16, 16, 8}, 0}, // OR.B Dx,AW
    {&M68K_OpOrB_D_Al, 0xF1FF, 0x8139, {20, 20, 8}, 0}, // OR.B Dx,AL
    {&M68K_OpIllegal, 0xF1FF, 0x814F, {0, 0, 13}, 0}, // PACK -(A7),-(Ax) (68020)
    {&M68K_OpOrW_D_Aw, 0xF1FF, 0x8178, {16, 16, 8}, 0}, // OR.W Dx,AW
    {&M68K_OpOrW_D_Al, 0xF1FF, 0x8179, {20, 20, 8}, 0}, // OR.W Dx,AL
    {&M68K_OpIllegal, 0xF1FF, 0x818F, {0, 0, 13}, 0}, // UNPK -(A7),-(Ax) (68020)
    {&M68K_OpOrL_D_Aw, 0xF1FF, 0x81B8, {24, 24, 8}, 0}, // OR.L Dx,AW
    {&M68K_OpOrL_D_Al, 0xF1FF, 0x81B9, {28, 28, 8}, 0}, // OR.L Dx,AL
    {&M68K_OpDivs<M68K_EA_AW>, 0xF1FF, 0x81F8, {166, 130, 60}, 0}, // DIVS.W AW,Dx
    {&M68K_OpDivs<M68K_EA_AL>, 0xF1FF, 0x81F9, {170, 134, 60}, 0}, // DIVS.W AL,Dx
    {&M68K_OpDivs<M68K_EA_PCDI>, 0xF1FF, 0x81FA, {166, 130, 61}, 0}, // DIVS.W PCDI,Dx
    {&M68K_OpDivs<M68K_EA_PCIX>, 0xF1FF, 0x81FB, {168, 132, 63}, 0}, // DIVS.W PCIX,Dx
    {&M68K_OpDivs<M68K_EA_IMM>, 0xF1FF, 0x81FC, {162, 126, 58}, 0}, // DIVS.W IMM,Dx
    {&M68K_OpSubB_Pi7_D, 0xF1FF, 0x901F, {8, 8, 6}, 0}, // SUB.B PI7,Dx
    {&M68K_OpSubB_Pd7_D, 0xF1FF, 0x9027, {10, 10, 7}, 0}, // SUB.B PD7,Dx
    {&M68K_OpSubB_Aw_D, 0xF1FF, 0x9038, {12, 12, 6}, 0}, // SUB.B AW,Dx
    {&M68K_OpSubB_Al_D, 0xF1FF, 0x9039, {16, 16, 6}, 0}, // SUB.B AL,Dx
    {&M68K_OpSubB_Pcdi_D, 0xF1FF, 0x903A, {12, 12, 7}, 0}, // SUB.B PCDI,Dx
    {&M68K_OpSubB_Pcix_D, 0xF1FF, 0x903B, {14, 14, 9}, 0}, // SUB.B PCIX,Dx
    {&M68K_OpSubB_I_D, 0xF1FF, 0x903C, {10, 8, 4}, 0}, // SUB.B IMM,Dx
    {&M68K_OpSubW_Aw_D, 0xF1FF, 0x9078, {12, 12, 6}, 0}, // SUB.W AW,Dx
    {&M68K_OpSubW_Al_D, 0xF1FF, 0x9079, {16, 16, 6}, 0}, // SUB.W AL,Dx
    {&M68K_OpSubW_Pcdi_D, 0xF1FF, 0x907A, {12, 12, 7}, 0}, // SUB.W PCDI,Dx
    {&M68K_OpSubW_Pcix_D, 0xF1FF, 0x907B, {14, 14, 9}, 0}, // SUB.W PCIX,Dx
    {&M68K_OpSubW_I_D, 0xF1FF, 0x907C, {10, 8, 4}, 0}, // SUB.W IMM,Dx
    {&M68K_OpSubL_Aw_D, 0xF1FF, 0x90B8, {18, 18, 6}, 0}, // SUB.L AW,Dx
    {&M68K_OpSubL_Al_D, 0xF1FF, 0x90B9, {22, 22, 6}, 0}, // SUB.L AL,Dx
    {&M68K_OpSubL_Pcdi_D, 0xF1FF, 0x90BA, {18, 18, 7}, 0}, // SUB.L PCDI,Dx
    {&M68K_OpSubL_Pcix_D, 0xF1FF, 0x90BB, {20, 20, 9}, 0}, // SUB.L PCIX,Dx
    {&M68K_OpSubL_I_D, 0xF1FF, 0x90BC, {16, 14, 6}, 0}, // SUB.L IMM,Dx
    {&M68K_OpSubaW_Aw, 0xF1FF, 0x90F8, {16, 16, 6}, 0}, // SUBA.W AW,Ax
    {&M68K_OpSubaW_Al, 0xF1FF, 0x90F9, {20, 20, 6}, 0}, // SUBA.W AL,Ax
    {&M68K_OpSubaW_Pcdi, 0xF1FF, 0x90FA, {16, 16, 7}, 0}, // SUBA.W PCDI,Ax
    {&M68K_OpSubaW_Pcix, 0xF1FF, 0x90FB, {18, 18, 9}, 0}, // SUBA.W PCIX,Ax
    {&M68K_OpSubaW_I, 0xF1FF, 0x90FC, {14, 12, 4}, 0}, // SUBA.W IMM,Ax
    {&M68K_OpSubxB_Pd7_Pd, 0xF1FF, 0x910F, {18, 18, 12}, 0}, // SUBX.B -(A7),-(Ax)
    {&M68K_OpSubB_D_Pi7, 0xF1FF, 0x911F, {12, 12, 8}, 0}, // SUB.B Dx,PI7
    {&M68K_OpSubB_D_Pd7, 0xF1FF, 0x9127, {14, 14, 9}, 0}, // SUB.B Dx,PD7
    {&M68K_OpSubB_D_Aw, 0xF1FF, 0x9138, {16, 16, 8}, 0}, // SUB.B Dx,AW
    {&M68K_OpSubB_D_Al, 0xF1FF, 0x9139, {20, 20, 8}, 0}, // SUB.B Dx,AL
    {&M68K_OpSubW_D_Aw, 0xF1FF, 0x9178, {16, 16, 8}, 0}, // SUB.W Dx,AW
    {&M68K_OpSubW_D_Al, 0xF1FF, 0x9179, {20, 20, 8}, 0}, // SUB.W Dx,AL
    {&M68K_OpSubL_D_Aw, 0xF1FF, 0x91B8, {24, 24, 8}, 0}, // SUB.L Dx,AW
    {&M68K_OpSubL_D_Al, 0xF1FF, 0x91B9, {28, 28, 8}, 0}, // SUB.L Dx,AL
    {&M68K_OpSubaL_Aw, 0xF1FF, 0x91F8, {18, 18, 6}, 0}, // SUBA.L AW,Ax
    {&M68K_OpSubaL_Al, 0xF1FF, 0x91F9, {22, 22, 6}, 0}, // SUBA.L AL,Ax
    {&M68K_OpSubaL_Pcdi, 0xF1FF, 0x91FA, {18, 18, 7}, 0}, // SUBA.L PCDI,Ax
    {&M68K_OpSubaL_Pcix, 0xF1FF, 0x91FB, {20, 20, 9}, 0}, // SUBA.L PCIX,Ax
    {&M68K_OpSubaL_I, 0xF1FF, 0x91FC, {16, 14, 6}, 0}, // SUBA.L IMM,Ax
    {&M68K_OpCmp<M68K_SZ_B, M68K_EA_PI7>, 0xF1FF, 0xB01F, {8, 8, 6}, 0}, // CMP.B PI7,Dx
    {&M68K_OpCmp<M68K_SZ_B, M68K_EA_PD7>, 0xF1FF, 0xB027, {10, 10, 7}, 0}, // CMP.B PD7,Dx
    {&M68K_OpCmp<M68K_SZ_B, M68K_EA_AW>, 0xF1FF, 0xB038, {12, 12, 6}, 0}, // CMP.B AW,Dx
    {&M68K_OpCmp<M68K_SZ_B, M68K_EA_AL>, 0xF1FF, 0xB039, {16, 16, 6}, 0}, // CMP.B AL,Dx
    {&M68K_OpCmp<M68K_SZ_B, M68K_EA_PCDI>, 0xF1FF, 0xB03A, {12, 12, 7}, 0}, // CMP.B PCDI,Dx
    {&M68K_OpCmp<M68K_SZ_B, M68K_EA_PCIX>, 0xF1FF, 0xB03B, {14, 14, 9}, 0}, // CMP.B PCIX,Dx
    {&M68K_OpCmp<M68K_SZ_B, M68K_EA_IMM>, 0xF1FF, 0xB03C, {8, 8, 4}, 0}, // CMP.B IMM,Dx
    {&M68K_OpCmp<M68K_SZ_W, M68K_EA_AW>, 0xF1FF, 0xB078, {12, 12, 6}, 0}, // CMP.W AW,Dx
    {&M68K_OpCmp<M68K_SZ_W, M68K_EA_AL>, 0xF1FF, 0xB079, {16, 16, 6}, 0}, // CMP.W AL,Dx
    {&M68K_OpCmp<M68K_SZ_W, M68K_EA_PCDI>, 0xF1FF, 0xB07A, {12, 12, 7}, 0}, // CMP.W PCDI,Dx
    {&M68K_OpCmp<M68K_SZ_W, M68K_EA_PCIX>, 0xF1FF, 0xB07B, {14, 14, 9}, 0}, // CMP.W PCIX,Dx
    {&M68K_OpCmp<M68K_SZ_W, M68K_EA_IMM>, 0xF1FF, 0xB07C, {8, 8, 4}, 0}, // CMP.W IMM,Dx
    {&M68K_OpCmp<M68K_SZ_L, M68K_EA_AW>, 0xF1FF, 0xB0B8, {18, 18, 6}, 0}, // CMP.L AW,Dx
    {&M68K_OpCmp<M68K_SZ_L, M68K_EA_AL>, 0xF1FF, 0xB0B9, {22, 22, 6}, 0}, // CMP.L AL,Dx
    {&M68K_OpCmp<M68K_SZ_L, M68K_EA_PCDI>, 0xF1FF, 0xB0BA, {18, 18, 7}, 0}, // CMP.L PCDI,Dx
    {&M68K_OpCmp<M68K_SZ_L, M68K_EA_PCIX>, 0xF1FF, 0xB0BB, {20, 20, 9}, 0}, // CMP.L PCIX,Dx
    {&M68K_OpCmp<M68K_SZ_L, M68K_EA_IMM>, 0xF1FF, 0xB0BC, {14, 14, 6}, 0}, // CMP.L IMM,Dx
    {&M68K_OpCmpa<M68K_SZ_W, M68K_EA_AW>, 0xF1FF, 0xB0F8, {14, 14, 8}, 0}, // CMPA.W AW,Ax
    {&M68K_OpCmpa<M68K_SZ_W, M68K_EA_AL>, 0xF1FF, 0xB0F9, {18, 18, 8}, 0}, // CMPA.W AL,Ax
    {&M68K_OpCmpa<M68K_SZ_W, M68K_EA_PCDI>, 0xF1FF, 0xB0FA, {14, 14, 9}, 0}, // CMPA.W PCDI,Ax
    {&M68K_OpCmpa<M68K_SZ_W, M68K_EA_PCIX>, 0xF1FF, 0xB0FB, {16, 16, 11}, 0}, // CMPA.W PCIX,Ax
    {&M68K_OpCmpa<M68K_SZ_W, M68K_EA_IMM>, 0xF1FF, 0xB0FC, {10, 10, 6}, 0}, // CMPA.W IMM,Ax
    {&M68K_OpCmpm<M68K_SZ_B, 1, 0>, 0xF1FF, 0xB10F, {12, 12, 9}, 0}, // CMPM.B (A7)+,(Ax)+
    {&M68K_OpEor<M68K_SZ_B, M68K_EA_PI7>, 0xF1FF, 0xB11F, {12, 12, 8}, 0}, // EOR.B Dx,PI7
    {&M68K_OpEor<M68K_SZ_B, M68K_EA_PD7>, 0xF1FF, 0xB127, {14, 14, 9}, 0}, // EOR.B Dx,PD7
    {&M68K_OpEor<M68K_SZ_B, M68K_EA_AW>, 0xF1FF, 0xB138, {16, 16, 8}, 0}, // EOR.B Dx,AW
    {&M68K_OpEor<M68K_SZ_B, M68K_EA_AL>, 0xF1FF, 0xB139, {20, 20, 8}, 0}, // EOR.B Dx,AL
    {&M68K_OpEor<M68K_SZ_W, M68K_EA_AW>, 0xF1FF, 0xB178, {16, 16, 8}, 0}, // EOR.W Dx,AW
    {&M68K_OpEor<M68K_SZ_W, M68K_EA_AL>, 0xF1FF, 0xB179, {20, 20, 8}, 0}, // EOR.W Dx,AL
    {&M68K_OpEor<M68K_SZ_L, M68K_EA_AW>, 0xF1FF, 0xB1B8, {24, 24, 8}, 0}, // EOR.L Dx,AW
    {&M68K_OpEor<M68K_SZ_L, M68K_EA_AL>, 0xF1FF, 0xB1B9, {28, 28, 8}, 0}, // EOR.L Dx,AL
    {&M68K_OpCmpa<M68K_SZ_L, M68K_EA_AW>, 0xF1FF, 0xB1F8, {18, 18, 8}, 0}, // CMPA.L AW,Ax
    {&M68K_OpCmpa<M68K_SZ_L, M68K_EA_AL>, 0xF1FF, 0xB1F9, {22, 22, 8}, 0}, // CMPA.L AL,Ax
    {&M68K_OpCmpa<M68K_SZ_L, M68K_EA_PCDI>, 0xF1FF, 0xB1FA, {18, 18, 9}, 0}, // CMPA.L PCDI,Ax
    {&M68K_OpCmpa<M68K_SZ_L, M68K_EA_PCIX>, 0xF1FF, 0xB1FB, {20, 20, 11}, 0}, // CMPA.L PCIX,Ax
    {&M68K_OpCmpa<M68K_SZ_L, M68K_EA_IMM>, 0xF1FF, 0xB1FC, {14, 14, 8}, 0}, // CMPA.L IMM,Ax
    {&M68K_OpAndToD<M68K_SZ_B, M68K_EA_PI7>, 0xF1FF, 0xC01F, {8, 8, 6}, 0}, // AND.B PI7,Dx
    {&M68K_OpAndToD<M68K_SZ_B, M68K_EA_PD7>, 0xF1FF, 0xC027, {10, 10, 7}, 0}, // AND.B PD7,Dx
    {&M68K_OpAndToD<M68K_SZ_B, M68K_EA_AW>, 0xF1FF, 0xC038, {12, 12, 6}, 0}, // AND.B AW,Dx
    {&M68K_OpAndToD<M68K_SZ_B, M68K_EA_AL>, 0xF1FF, 0xC039, {16, 16, 6}, 0}, // AND.B AL,Dx
    {&M68K_OpAndToD<M68K_SZ_B, M68K_EA_PCDI>, 0xF1FF, 0xC03A, {12, 12, 7}, 0}, // AND.B PCDI,Dx
    {&M68K_OpAndToD<M68K_SZ_B, M68K_EA_PCIX>, 0xF1FF, 0xC03B, {14, 14, 9}, 0}, // AND.B PCIX,Dx
    {&M68K_OpAndToD<M68K_SZ_B, M68K_EA_IMM>, 0xF1FF, 0xC03C, {10, 8, 4}, 0}, // AND.B IMM,Dx
    {&M68K_OpAndToD<M68K_SZ_W, M68K_EA_AW>, 0xF1FF, 0xC078, {12, 12, 6}, 0}, // AND.W AW,Dx
    {&M68K_OpAndToD<M68K_SZ_W, M68K_EA_AL>, 0xF1FF, 0xC079, {16, 16, 6}, 0}, // AND.W AL,Dx
    {&M68K_OpAndToD<M68K_SZ_W, M68K_EA_PCDI>, 0xF1FF, 0xC07A, {12, 12, 7}, 0}, // AND.W PCDI,Dx
    {&M68K_OpAndToD<M68K_SZ_W, M68K_EA_PCIX>, 0xF1FF, 0xC07B, {14, 14, 9}, 0}, // AND.W PCIX,Dx
    {&M68K_OpAndToD<M68K_SZ_W, M68K_EA_IMM>, 0xF1FF, 0xC07C, {10, 8, 4}, 0}, // AND.W IMM,Dx
    {&M68K_OpAndToD<M68K_SZ_L, M68K_EA_AW>, 0xF1FF, 0xC0B8, {18, 18, 6}, 0}, // AND.L AW,Dx
    {&M68K_OpAndToD<M68K_SZ_L, M68K_EA_AL>, 0xF1FF, 0xC0B9, {22, 22, 6}, 0}, // AND.L AL,Dx
    {&M68K_OpAndToD<M68K_SZ_L, M68K_EA_PCDI>, 0xF1FF, 0xC0BA, {18, 18, 7}, 0}, // AND.L PCDI,Dx
    {&M68K_OpAndToD<M68K_SZ_L, M68K_EA_PCIX>, 0xF1FF, 0xC0BB, {20, 20, 9}, 0}, // AND.L PCIX,Dx
    {&M68K_OpAndToD<M68K_SZ_L, M68K_EA_IMM>, 0xF1FF, 0xC0BC, {16, 14, 6}, 0}, // AND.L IMM,Dx
    {&M68K_OpMuluW_Aw, 0xF1FF, 0xC0F8, {62, 38, 31}, 0}, // MULU.W AW,Dx
    {&M68K_OpMuluW_Al, 0xF1FF, 0xC0F9, {66, 42, 31}, 0}, // MULU.W AL,Dx
    {&M68K_OpMuluW_Pcdi, 0xF1FF, 0xC0FA, {62, 38, 32}, 0}, // MULU.W PCDI,Dx
    {&M68K_OpMuluW_Pcix, 0xF1FF, 0xC0FB, {64, 40, 34}, 0}, // MULU.W PCIX,Dx
    {&M68K_OpMuluW_I, 0xF1FF, 0xC0FC, {58, 34, 29}, 0}, // MULU.W IMM,Dx
    {&M68K_OpAbcdM<1, 0>, 0xF1FF, 0xC10F, {18, 18, 16}, 0}, // ABCD -(A7),-(Ax)
    {&M68K_OpAndToEa<M68K_SZ_B, M68K_EA_PI7>, 0xF1FF, 0xC11F, {12, 12, 8}, 0}, // AND.B Dx,PI7
    {&M68K_OpAndToEa<M68K_SZ_B, M68K_EA_PD7>, 0xF1FF, 0xC127, {14, 14, 9}, 0}, // AND.B Dx,PD7
    {&M68K_OpAndToEa<M68K_SZ_B, M68K_EA_AW>, 0xF1FF, 0xC138, {16, 16, 8}, 0}, // AND.B Dx,AW
    {&M68K_OpAndToEa<M68K_SZ_B, M68K_EA_AL>, 0xF1FF, 0xC139, {20, 20, 8}, 0}, // AND.B Dx,AL
    {&M68K_OpAndToEa<M68K_SZ_W, M68K_EA_AW>, 0xF1FF, 0xC178, {16, 16, 8}, 0}, // AND.W Dx,AW
    {&M68K_OpAndToEa<M68K_SZ_W, M68K_EA_AL>, 0xF1FF, 0xC179, {20, 20, 8}, 0}, // AND.W Dx,AL
    {&M68K_OpAndToEa<M68K_SZ_L, M68K_EA_AW>, 0xF1FF, 0xC1B8, {24, 24, 8}, 0}, // AND.L Dx,AW
    {&M68K_OpAndToEa<M68K_SZ_L, M68K_EA_AL>, 0xF1FF, 0xC1B9, {28, 28, 8}, 0}, // AND.L Dx,AL
    {&M68K_OpMulsW_Aw, 0xF1FF, 0xC1F8, {62, 40, 31}, 0}, // MULS.W AW,Dx
    {&M68K_OpMulsW_Al, 0xF1FF, 0xC1F9, {66, 44, 31}, 0}, // MULS.W AL,Dx
    {&M68K_OpMulsW_Pcdi, 0xF1FF, 0xC1FA, {62, 40, 32}, 0}, // MULS.W PCDI,Dx
    {&M68K_OpMulsW_Pcix, 0xF1FF, 0xC1FB, {64, 42, 34}, 0}, // MULS.W PCIX,Dx
    {&M68K_OpMulsW_I, 0xF1FF, 0xC1FC, {58, 36, 29}, 0}, // MULS.W IMM,Dx
    {&M68K_OpAddToD<M68K_SZ_B, M68K_EA_PI7>, 0xF1FF, 0xD01F, {8, 8, 6}, 0}, // ADD.B PI7,Dx
    {&M68K_OpAddToD<M68K_SZ_B, M68K_EA_PD7>, 0xF1FF, 0xD027, {10, 10, 7}, 0}, // ADD.B PD7,Dx
    {&M68K_OpAddToD<M68K_SZ_B, M68K_EA_AW>, 0xF1FF, 0xD038, {12, 12, 6}, 0}, // ADD.B AW,Dx
    {&M68K_OpAddToD<M68K_SZ_B, M68K_EA_AL>, 0xF1FF, 0xD039, {16, 16, 6}, 0}, // ADD.B AL,Dx
    {&M68K_OpAddToD<M68K_SZ_B, M68K_EA_PCDI>, 0xF1FF, 0xD03A, {12, 12, 7}, 0}, // ADD.B PCDI,Dx
    {&M68K_OpAddToD<M68K_SZ_B, M68K_EA_PCIX>, 0xF1FF, 0xD03B, {14, 14, 9}, 0}, // ADD.B PCIX,Dx
    {&M68K_OpAddToD<M68K_SZ_B, M68K_EA_IMM>, 0xF1FF, 0xD03C, {10, 8, 4}, 0}, // ADD.B IMM,Dx
    {&M68K_OpAddToD<M68K_SZ_W, M68K_EA_AW>, 0xF1FF, 0xD078, {12, 12, 6}, 0}, // ADD.W AW,Dx
    {&M68K_OpAddToD<M68K_SZ_W, M68K_EA_AL>, 0xF1FF, 0xD079, {16, 16, 6}, 0}, // ADD.W AL,Dx
    {&M68K_OpAddToD<M68K_SZ_W, M68K_EA_PCDI>, 0xF1FF, 0xD07A, {12, 12, 7}, 0}, // ADD.W PCDI,Dx
    {&M68K_OpAddToD<M68K_SZ_W, M68K_EA_PCIX>, 0xF1FF, 0xD07B, {14, 14, 9}, 0}, // ADD.W PCIX,Dx
    {&M68K_OpAddToD<M68K_SZ_W, M68K_EA_IMM>, 0xF1FF, 0xD07C, {10, 8, 4}, 0}, // ADD.W IMM,Dx
    {&M68K_OpAddToD<M68K_SZ_L, M68K_EA_AW>, 0xF1FF, 0xD0B8, {18, 18, 6}, 0}, // ADD.L AW,Dx
    {&M68K_OpAddToD<M68K_SZ_L, M68K_EA_AL>, 0xF1FF, 0xD0B9, {22, 22, 6}, 0}, // ADD.L AL,Dx
    {&M68K_OpAddToD<M68K_SZ_L, M68K_EA_PCDI>, 0xF1FF, 0xD0BA, {18, 18, 7}, 0}, // ADD.L PCDI,Dx
    {&M68K_OpAddToD<M68K_SZ_L, M68K_EA_PCIX>, 0xF1FF, 0xD0BB, {20, 20, 9}, 0}, // ADD.L PCIX,Dx
    {&M68K_OpAddToD<M68K_SZ_L, M68K_EA_IMM>, 0xF1FF, 0xD0BC, {16, 14, 6}, 0}, // ADD.L IMM,Dx
    {&M68K_OpAdda<M68K_SZ_W, M68K_EA_AW>, 0xF1FF, 0xD0F8, {16, 16, 6}, 0}, // ADDA.W AW,Ax
    {&M68K_OpAdda<M68K_SZ_W, M68K_EA_AL>, 0xF1FF, 0xD0F9, {20, 20, 6}, 0}, // ADDA.W AL,Ax
    {&M68K_OpAdda<M68K_SZ_W, M68K_EA_PCDI>, 0xF1FF, 0xD0FA, {16, 16, 7}, 0}, // ADDA.W PCDI,Ax
    {&M68K_OpAdda<M68K_SZ_W, M68K_EA_PCIX>, 0xF1FF, 0xD0FB, {18, 18, 9}, 0}, // ADDA.W PCIX,Ax
    {&M68K_OpAdda<M68K_SZ_W, M68K_EA_IMM>, 0xF1FF, 0xD0FC, {14, 12, 4}, 0}, // ADDA.W IMM,Ax
    {&M68K_OpAddxM<M68K_SZ_B, 1, 0>, 0xF1FF, 0xD10F, {18, 18, 12}, 0}, // ADDX.B -(A7),-(Ax)
    {&M68K_OpAddToEa<M68K_SZ_B, M68K_EA_PI7>, 0xF1FF, 0xD11F, {12, 12, 8}, 0}, // ADD.B Dx,PI7
    {&M68K_OpAddToEa<M68K_SZ_B, M68K_EA_PD7>, 0xF1FF, 0xD127, {14, 14, 9}, 0}, // ADD.B Dx,PD7
    {&M68K_OpAddToEa<M68K_SZ_B, M68K_EA_AW>, 0xF1FF, 0xD138, {16, 16, 8}, 0}, // ADD.B Dx,AW
    {&M68K_OpAddToEa<M68K_SZ_B, M68K_EA_AL>, 0xF1FF, 0xD139, {20, 20, 8}, 0}, // ADD.B Dx,AL
    {&M68K_OpAddToEa<M68K_SZ_W, M68K_EA_AW>, 0xF1FF, 0xD178, {16, 16, 8}, 0}, // ADD.W Dx,AW
    {&M68K_OpAddToEa<M68K_SZ_W, M68K_EA_AL>, 0xF1FF, 0xD179, {20, 20, 8}, 0}, // ADD.W Dx,AL
    {&M68K_OpAddToEa<M68K_SZ_L, M68K_EA_AW>, 0xF1FF, 0xD1B8, {24, 24, 8}, 0}, // ADD.L Dx,AW
    {&M68K_OpAddToEa<M68K_SZ_L, M68K_EA_AL>, 0xF1FF, 0xD1B9, {28, 28, 8}, 0}, // ADD.L Dx,AL
    {&M68K_OpAdda<M68K_SZ_L, M68K_EA_AW>, 0xF1FF, 0xD1F8, {18, 18, 6}, 0}, // ADDA.L AW,Ax
    {&M68K_OpAdda<M68K_SZ_L, M68K_EA_AL>, 0xF1FF, 0xD1F9, {22, 22, 6}, 0}, // ADDA.L AL,Ax
    {&M68K_OpAdda<M68K_SZ_L, M68K_EA_PCDI>, 0xF1FF, 0xD1FA, {18, 18, 7}, 0}, // ADDA.L PCDI,Ax
    {&M68K_OpAdda<M68K_SZ_L, M68K_EA_PCIX>, 0xF1FF, 0xD1FB, {20, 20, 9}, 0}, // ADDA.L PCIX,Ax
    {&M68K_OpAdda<M68K_SZ_L, M68K_EA_IMM>, 0xF1FF, 0xD1FC, {16, 14, 6}, 0}, // ADDA.L IMM,Ax

    // mask 0xFFF8
    {&M68K_OpOriB_D, 0xFFF8, 0x0000, {8, 8, 2}, 0}, // ORI.B #,D
    {&M68K_OpOriB_Ai, 0xFFF8, 0x0010, {16, 16, 8}, 0}, // ORI.B #,AI
    {&M68K_OpOriB_Pi, 0xFFF8, 0x0018, {16, 16, 8}, 0}, // ORI.B #,PI
    {&M68K_OpOriB_Pd, 0xFFF8, 0x0020, {18, 18, 9}, 0}, // ORI.B #,PD
    {&M68K_OpOriB_Di, 0xFFF8, 0x0028, {20, 20, 9}, 0}, // ORI.B #,DI
    {&M68K_OpOriB_Ix, 0xFFF8, 0x0030, {22, 22, 11}, 0}, // ORI.B #,IX
    {&M68K_OpOriW_D, 0xFFF8, 0x0040, {8, 8, 2}, 0}, // ORI.W #,D
    {&M68K_OpOriW_Ai, 0xFFF8, 0x0050, {16, 16, 8}, 0}, // ORI.W #,AI
    {&M68K_OpOriW_Pi, 0xFFF8, 0x0058, {16, 16, 8}, 0}, // ORI.W #,PI
    {&M68K_OpOriW_Pd, 0xFFF8, 0x0060, {18, 18, 9}, 0}, // ORI.W #,PD
    {&M68K_OpOriW_Di, 0xFFF8, 0x0068, {20, 20, 9}, 0}, // ORI.W #,DI
    {&M68K_OpOriW_Ix, 0xFFF8, 0x0070, {22, 22, 11}, 0}, // ORI.W #,IX
    {&M68K_OpOriL_D, 0xFFF8, 0x0080, {16, 14, 2}, 0}, // ORI.L #,D
    {&M68K_OpOriL_Ai, 0xFFF8, 0x0090, {28, 28, 8}, 0}, // ORI.L #,AI
    {&M68K_OpOriL_Pi, 0xFFF8, 0x0098, {28, 28, 8}, 0}, // ORI.L #,PI
    {&M68K_OpOriL_Pd, 0xFFF8, 0x00A0, {30, 30, 9}, 0}, // ORI.L #,PD
    {&M68K_OpOriL_Di, 0xFFF8, 0x00A8, {32, 32, 9}, 0}, // ORI.L #,DI
    {&M68K_OpOriL_Ix, 0xFFF8, 0x00B0, {34, 34, 11}, 0}, // ORI.L #,IX
    {&M68K_OpIllegal, 0xFFF8, 0x00D0, {0, 0, 23}, 0}, // CHK2/CMP2 AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x00E8, {0, 0, 23}, 0}, // CHK2/CMP2 DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x00F0, {0, 0, 23}, 0}, // CHK2/CMP2 IX (68020)
    {&M68K_OpAndi<M68K_SZ_B, M68K_EA_D>, 0xFFF8, 0x0200, {8, 8, 2}, 0}, // ANDI.B #,D
    {&M68K_OpAndi<M68K_SZ_B, M68K_EA_AI>, 0xFFF8, 0x0210, {16, 16, 8}, 0}, // ANDI.B #,AI
    {&M68K_OpAndi<M68K_SZ_B, M68K_EA_PI>, 0xFFF8, 0x0218, {16, 16, 8}, 0}, // ANDI.B #,PI
    {&M68K_OpAndi<M68K_SZ_B, M68K_EA_PD>, 0xFFF8, 0x0220, {18, 18, 9}, 0}, // ANDI.B #,PD
    {&M68K_OpAndi<M68K_SZ_B, M68K_EA_DI>, 0xFFF8, 0x0228, {20, 20, 9}, 0}, // ANDI.B #,DI
    {&M68K_OpAndi<M68K_SZ_B, M68K_EA_IX>, 0xFFF8, 0x0230, {22, 22, 11}, 0}, // ANDI.B #,IX
    {&M68K_OpAndi<M68K_SZ_W, M68K_EA_D>, 0xFFF8, 0x0240, {8, 8, 2}, 0}, // ANDI.W #,D
    {&M68K_OpAndi<M68K_SZ_W, M68K_EA_AI>, 0xFFF8, 0x0250, {16, 16, 8}, 0}, // ANDI.W #,AI
    {&M68K_OpAndi<M68K_SZ_W, M68K_EA_PI>, 0xFFF8, 0x0258, {16, 16, 8}, 0}, // ANDI.W #,PI
    {&M68K_OpAndi<M68K_SZ_W, M68K_EA_PD>, 0xFFF8, 0x0260, {18, 18, 9}, 0}, // ANDI.W #,PD
    {&M68K_OpAndi<M68K_SZ_W, M68K_EA_DI>, 0xFFF8, 0x0268, {20, 20, 9}, 0}, // ANDI.W #,DI
    {&M68K_OpAndi<M68K_SZ_W, M68K_EA_IX>, 0xFFF8, 0x0270, {22, 22, 11}, 0}, // ANDI.W #,IX
    {&M68K_OpAndi<M68K_SZ_L, M68K_EA_D>, 0xFFF8, 0x0280, {14, 14, 2}, 0}, // ANDI.L #,D
    {&M68K_OpAndi<M68K_SZ_L, M68K_EA_AI>, 0xFFF8, 0x0290, {28, 28, 8}, 0}, // ANDI.L #,AI
    {&M68K_OpAndi<M68K_SZ_L, M68K_EA_PI>, 0xFFF8, 0x0298, {28, 28, 8}, 0}, // ANDI.L #,PI
    {&M68K_OpAndi<M68K_SZ_L, M68K_EA_PD>, 0xFFF8, 0x02A0, {30, 30, 9}, 0}, // ANDI.L #,PD
    {&M68K_OpAndi<M68K_SZ_L, M68K_EA_DI>, 0xFFF8, 0x02A8, {32, 32, 9}, 0}, // ANDI.L #,DI
    {&M68K_OpAndi<M68K_SZ_L, M68K_EA_IX>, 0xFFF8, 0x02B0, {34, 34, 11}, 0}, // ANDI.L #,IX
    {&M68K_OpIllegal, 0xFFF8, 0x02D0, {0, 0, 23}, 0}, // CHK2/CMP2 AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x02E8, {0, 0, 23}, 0}, // CHK2/CMP2 DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x02F0, {0, 0, 23}, 0}, // CHK2/CMP2 IX (68020)
    {&M68K_OpSubiB_D, 0xFFF8, 0x0400, {8, 8, 2}, 0}, // SUBI.B #,D
    {&M68K_OpSubiB_Ai, 0xFFF8, 0x0410, {16, 16, 8}, 0}, // SUBI.B #,AI
    {&M68K_OpSubiB_Pi, 0xFFF8, 0x0418, {16, 16, 8}, 0}, // SUBI.B #,PI
    {&M68K_OpSubiB_Pd, 0xFFF8, 0x0420, {18, 18, 9}, 0}, // SUBI.B #,PD
    {&M68K_OpSubiB_Di, 0xFFF8, 0x0428, {20, 20, 9}, 0}, // SUBI.B #,DI
    {&M68K_OpSubiB_Ix, 0xFFF8, 0x0430, {22, 22, 11}, 0}, // SUBI.B #,IX
    {&M68K_OpSubiW_D, 0xFFF8, 0x0440, {8, 8, 2}, 0}, // SUBI.W #,D
    {&M68K_OpSubiW_Ai, 0xFFF8, 0x0450, {16, 16, 8}, 0}, // SUBI.W #,AI
    {&M68K_OpSubiW_Pi, 0xFFF8, 0x0458, {16, 16, 8}, 0}, // SUBI.W #,PI
    {&M68K_OpSubiW_Pd, 0xFFF8, 0x0460, {18, 18, 9}, 0}, // SUBI.W #,PD
    {&M68K_OpSubiW_Di, 0xFFF8, 0x0468, {20, 20, 9}, 0}, // SUBI.W #,DI
    {&M68K_OpSubiW_Ix, 0xFFF8, 0x0470, {22, 22, 11}, 0}, // SUBI.W #,IX
    {&M68K_OpSubiL_D, 0xFFF8, 0x0480, {16, 14, 2}, 0}, // SUBI.L #,D
    {&M68K_OpSubiL_Ai, 0xFFF8, 0x0490, {28, 28, 8}, 0}, // SUBI.L #,AI
    {&M68K_OpSubiL_Pi, 0xFFF8, 0x0498, {28, 28, 8}, 0}, // SUBI.L #,PI
    {&M68K_OpSubiL_Pd, 0xFFF8, 0x04A0, {30, 30, 9}, 0}, // SUBI.L #,PD
    {&M68K_OpSubiL_Di, 0xFFF8, 0x04A8, {32, 32, 9}, 0}, // SUBI.L #,DI
    {&M68K_OpSubiL_Ix, 0xFFF8, 0x04B0, {34, 34, 11}, 0}, // SUBI.L #,IX
    {&M68K_OpIllegal, 0xFFF8, 0x04D0, {0, 0, 23}, 0}, // CHK2/CMP2 AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x04E8, {0, 0, 23}, 0}, // CHK2/CMP2 DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x04F0, {0, 0, 23}, 0}, // CHK2/CMP2 IX (68020)
    {&M68K_OpAddi<M68K_SZ_B, M68K_EA_D>, 0xFFF8, 0x0600, {8, 8, 2}, 0}, // ADDI.B #,D
    {&M68K_OpAddi<M68K_SZ_B, M68K_EA_AI>, 0xFFF8, 0x0610, {16, 16, 8}, 0}, // ADDI.B #,AI
    {&M68K_OpAddi<M68K_SZ_B, M68K_EA_PI>, 0xFFF8, 0x0618, {16, 16, 8}, 0}, // ADDI.B #,PI
    {&M68K_OpAddi<M68K_SZ_B, M68K_EA_PD>, 0xFFF8, 0x0620, {18, 18, 9}, 0}, // ADDI.B #,PD
    {&M68K_OpAddi<M68K_SZ_B, M68K_EA_DI>, 0xFFF8, 0x0628, {20, 20, 9}, 0}, // ADDI.B #,DI
    {&M68K_OpAddi<M68K_SZ_B, M68K_EA_IX>, 0xFFF8, 0x0630, {22, 22, 11}, 0}, // ADDI.B #,IX
    {&M68K_OpAddi<M68K_SZ_W, M68K_EA_D>, 0xFFF8, 0x0640, {8, 8, 2}, 0}, // ADDI.W #,D
    {&M68K_OpAddi<M68K_SZ_W, M68K_EA_AI>, 0xFFF8, 0x0650, {16, 16, 8}, 0}, // ADDI.W #,AI
    {&M68K_OpAddi<M68K_SZ_W, M68K_EA_PI>, 0xFFF8, 0x0658, {16, 16, 8}, 0}, // ADDI.W #,PI
    {&M68K_OpAddi<M68K_SZ_W, M68K_EA_PD>, 0xFFF8, 0x0660, {18, 18, 9}, 0}, // ADDI.W #,PD
    {&M68K_OpAddi<M68K_SZ_W, M68K_EA_DI>, 0xFFF8, 0x0668, {20, 20, 9}, 0}, // ADDI.W #,DI
    {&M68K_OpAddi<M68K_SZ_W, M68K_EA_IX>, 0xFFF8, 0x0670, {22, 22, 11}, 0}, // ADDI.W #,IX
    {&M68K_OpAddi<M68K_SZ_L, M68K_EA_D>, 0xFFF8, 0x0680, {16, 14, 2}, 0}, // ADDI.L #,D
    {&M68K_OpAddi<M68K_SZ_L, M68K_EA_AI>, 0xFFF8, 0x0690, {28, 28, 8}, 0}, // ADDI.L #,AI
    {&M68K_OpAddi<M68K_SZ_L, M68K_EA_PI>, 0xFFF8, 0x0698, {28, 28, 8}, 0}, // ADDI.L #,PI
    {&M68K_OpAddi<M68K_SZ_L, M68K_EA_PD>, 0xFFF8, 0x06A0, {30, 30, 9}, 0}, // ADDI.L #,PD
    {&M68K_OpAddi<M68K_SZ_L, M68K_EA_DI>, 0xFFF8, 0x06A8, {32, 32, 9}, 0}, // ADDI.L #,DI
    {&M68K_OpAddi<M68K_SZ_L, M68K_EA_IX>, 0xFFF8, 0x06B0, {34, 34, 11}, 0}, // ADDI.L #,IX
    {&M68K_OpIllegal, 0xFFF8, 0x06D0, {0, 0, 64}, 0}, // CALLM AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x06E8, {0, 0, 64}, 0}, // CALLM DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x06F0, {0, 0, 64}, 0}, // CALLM IX (68020)
    {&M68K_OpBtstImm<M68K_EA_D>, 0xFFF8, 0x0800, {10, 10, 4}, 0}, // BTST #,D
    {&M68K_OpBtstImm<M68K_EA_AI>, 0xFFF8, 0x0810, {12, 12, 8}, 0}, // BTST #,AI
    {&M68K_OpBtstImm<M68K_EA_PI>, 0xFFF8, 0x0818, {12, 12, 8}, 0}, // BTST #,PI
    {&M68K_OpBtstImm<M68K_EA_PD>, 0xFFF8, 0x0820, {14, 14, 9}, 0}, // BTST #,PD
    {&M68K_OpBtstImm<M68K_EA_DI>, 0xFFF8, 0x0828, {16, 16, 9}, 0}, // BTST #,DI
    {&M68K_OpBtstImm<M68K_EA_IX>, 0xFFF8, 0x0830, {18, 18, 11}, 0}, // BTST #,IX
    {&M68K_OpBitImm<1, M68K_EA_D>, 0xFFF8, 0x0840, {12, 12, 4}, 0}, // BCHG #,D
    {&M68K_OpBitImm<1, M68K_EA_AI>, 0xFFF8, 0x0850, {16, 16, 8}, 0}, // BCHG #,AI
    {&M68K_OpBitImm<1, M68K_EA_PI>, 0xFFF8, 0x0858, {16, 16, 8}, 0}, // BCHG #,PI
    {&M68K_OpBitImm<1, M68K_EA_PD>, 0xFFF8, 0x0860, {18, 18, 9}, 0}, // BCHG #,PD
    {&M68K_OpBitImm<1, M68K_EA_DI>, 0xFFF8, 0x0868, {20, 20, 9}, 0}, // BCHG #,DI
    {&M68K_OpBitImm<1, M68K_EA_IX>, 0xFFF8, 0x0870, {22, 22, 11}, 0}, // BCHG #,IX
    {&M68K_OpBitImm<2, M68K_EA_D>, 0xFFF8, 0x0880, {14, 14, 4}, 0}, // BCLR #,D
    {&M68K_OpBitImm<2, M68K_EA_AI>, 0xFFF8, 0x0890, {16, 16, 8}, 0}, // BCLR #,AI
    {&M68K_OpBitImm<2, M68K_EA_PI>, 0xFFF8, 0x0898, {16, 16, 8}, 0}, // BCLR #,PI
    {&M68K_OpBitImm<2, M68K_EA_PD>, 0xFFF8, 0x08A0, {18, 18, 9}, 0}, // BCLR #,PD
    {&M68K_OpBitImm<2, M68K_EA_DI>, 0xFFF8, 0x08A8, {20, 20, 9}, 0}, // BCLR #,DI
    {&M68K_OpBitImm<2, M68K_EA_IX>, 0xFFF8, 0x08B0, {22, 22, 11}, 0}, // BCLR #,IX
    {&M68K_OpBitImm<3, M68K_EA_D>, 0xFFF8, 0x08C0, {12, 12, 4}, 0}, // BSET #,D
    {&M68K_OpBitImm<3, M68K_EA_AI>, 0xFFF8, 0x08D0, {16, 16, 8}, 0}, // BSET #,AI
    {&M68K_OpBitImm<3, M68K_EA_PI>, 0xFFF8, 0x08D8, {16, 16, 8}, 0}, // BSET #,PI
    {&M68K_OpBitImm<3, M68K_EA_PD>, 0xFFF8, 0x08E0, {18, 18, 9}, 0}, // BSET #,PD
    {&M68K_OpBitImm<3, M68K_EA_DI>, 0xFFF8, 0x08E8, {20, 20, 9}, 0}, // BSET #,DI
    {&M68K_OpBitImm<3, M68K_EA_IX>, 0xFFF8, 0x08F0, {22, 22, 11}, 0}, // BSET #,IX
    {&M68K_OpEori<M68K_SZ_B, M68K_EA_D>, 0xFFF8, 0x0A00, {8, 8, 2}, 0}, // EORI.B #,D
    {&M68K_OpEori<M68K_SZ_B, M68K_EA_AI>, 0xFFF8, 0x0A10, {16, 16, 8}, 0}, // EORI.B #,AI
    {&M68K_OpEori<M68K_SZ_B, M68K_EA_PI>, 0xFFF8, 0x0A18, {16, 16, 8}, 0}, // EORI.B #,PI
    {&M68K_OpEori<M68K_SZ_B, M68K_EA_PD>, 0xFFF8, 0x0A20, {18, 18, 9}, 0}, // EORI.B #,PD
    {&M68K_OpEori<M68K_SZ_B, M68K_EA_DI>, 0xFFF8, 0x0A28, {20, 20, 9}, 0}, // EORI.B #,DI
    {&M68K_OpEori<M68K_SZ_B, M68K_EA_IX>, 0xFFF8, 0x0A30, {22, 22, 11}, 0}, // EORI.B #,IX
    {&M68K_OpEori<M68K_SZ_W, M68K_EA_D>, 0xFFF8, 0x0A40, {8, 8, 2}, 0}, // EORI.W #,D
    {&M68K_OpEori<M68K_SZ_W, M68K_EA_AI>, 0xFFF8, 0x0A50, {16, 16, 8}, 0}, // EORI.W #,AI
    {&M68K_OpEori<M68K_SZ_W, M68K_EA_PI>, 0xFFF8, 0x0A58, {16, 16, 8}, 0}, // EORI.W #,PI
    {&M68K_OpEori<M68K_SZ_W, M68K_EA_PD>, 0xFFF8, 0x0A60, {18, 18, 9}, 0}, // EORI.W #,PD
    {&M68K_OpEori<M68K_SZ_W, M68K_EA_DI>, 0xFFF8, 0x0A68, {20, 20, 9}, 0}, // EORI.W #,DI
    {&M68K_OpEori<M68K_SZ_W, M68K_EA_IX>, 0xFFF8, 0x0A70, {22, 22, 11}, 0}, // EORI.W #,IX
    {&M68K_OpEori<M68K_SZ_L, M68K_EA_D>, 0xFFF8, 0x0A80, {16, 14, 2}, 0}, // EORI.L #,D
    {&M68K_OpEori<M68K_SZ_L, M68K_EA_AI>, 0xFFF8, 0x0A90, {28, 28, 8}, 0}, // EORI.L #,AI
    {&M68K_OpEori<M68K_SZ_L, M68K_EA_PI>, 0xFFF8, 0x0A98, {28, 28, 8}, 0}, // EORI.L #,PI
    {&M68K_OpEori<M68K_SZ_L, M68K_EA_PD>, 0xFFF8, 0x0AA0, {30, 30, 9}, 0}, // EORI.L #,PD
    {&M68K_OpEori<M68K_SZ_L, M68K_EA_DI>, 0xFFF8, 0x0AA8, {32, 32, 9}, 0}, // EORI.L #,DI
    {&M68K_OpEori<M68K_SZ_L, M68K_EA_IX>, 0xFFF8, 0x0AB0, {34, 34, 11}, 0}, // EORI.L #,IX
    {&M68K_OpIllegal, 0xFFF8, 0x0AD0, {0, 0, 16}, 0}, // CAS AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x0AD8, {0, 0, 16}, 0}, // CAS PI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x0AE0, {0, 0, 16}, 0}, // CAS PD (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x0AE8, {0, 0, 16}, 0}, // CAS DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x0AF0, {0, 0, 16}, 0}, // CAS IX (68020)
    {&M68K_OpCmpi<M68K_SZ_B, M68K_EA_D>, 0xFFF8, 0x0C00, {8, 8, 2}, 0}, // CMPI.B #,D
    {&M68K_OpCmpi<M68K_SZ_B, M68K_EA_AI>, 0xFFF8, 0x0C10, {12, 12, 6}, 0}, // CMPI.B #,AI
    {&M68K_OpCmpi<M68K_SZ_B, M68K_EA_PI>, 0xFFF8, 0x0C18, {12, 12, 6}, 0}, // CMPI.B #,PI
    {&M68K_OpCmpi<M68K_SZ_B, M68K_EA_PD>, 0xFFF8, 0x0C20, {14, 14, 7}, 0}, // CMPI.B #,PD
    {&M68K_OpCmpi<M68K_SZ_B, M68K_EA_DI>, 0xFFF8, 0x0C28, {16, 16, 7}, 0}, // CMPI.B #,DI
    {&M68K_OpCmpi<M68K_SZ_B, M68K_EA_IX>, 0xFFF8, 0x0C30, {18, 18, 9}, 0}, // CMPI.B #,IX
    {&M68K_OpCmpi<M68K_SZ_W, M68K_EA_D>, 0xFFF8, 0x0C40, {8, 8, 2}, 0}, // CMPI.W #,D
    {&M68K_OpCmpi<M68K_SZ_W, M68K_EA_AI>, 0xFFF8, 0x0C50, {12, 12, 6}, 0}, // CMPI.W #,AI
    {&M68K_OpCmpi<M68K_SZ_W, M68K_EA_PI>, 0xFFF8, 0x0C58, {12, 12, 6}, 0}, // CMPI.W #,PI
    {&M68K_OpCmpi<M68K_SZ_W, M68K_EA_PD>, 0xFFF8, 0x0C60, {14, 14, 7}, 0}, // CMPI.W #,PD
    {&M68K_OpCmpi<M68K_SZ_W, M68K_EA_DI>, 0xFFF8, 0x0C68, {16, 16, 7}, 0}, // CMPI.W #,DI
    {&M68K_OpCmpi<M68K_SZ_W, M68K_EA_IX>, 0xFFF8, 0x0C70, {18, 18, 9}, 0}, // CMPI.W #,IX
    {&M68K_OpCmpi<M68K_SZ_L, M68K_EA_D>, 0xFFF8, 0x0C80, {14, 12, 2}, 0}, // CMPI.L #,D
    {&M68K_OpCmpi<M68K_SZ_L, M68K_EA_AI>, 0xFFF8, 0x0C90, {20, 20, 6}, 0}, // CMPI.L #,AI
    {&M68K_OpCmpi<M68K_SZ_L, M68K_EA_PI>, 0xFFF8, 0x0C98, {20, 20, 6}, 0}, // CMPI.L #,PI
    {&M68K_OpCmpi<M68K_SZ_L, M68K_EA_PD>, 0xFFF8, 0x0CA0, {22, 22, 7}, 0}, // CMPI.L #,PD
    {&M68K_OpCmpi<M68K_SZ_L, M68K_EA_DI>, 0xFFF8, 0x0CA8, {24, 24, 7}, 0}, // CMPI.L #,DI
    {&M68K_OpCmpi<M68K_SZ_L, M68K_EA_IX>, 0xFFF8, 0x0CB0, {26, 26, 9}, 0}, // CMPI.L #,IX
    {&M68K_OpIllegal, 0xFFF8, 0x0CD0, {0, 0, 16}, 0}, // CAS AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x0CD8, {0, 0, 16}, 0}, // CAS PI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x0CE0, {0, 0, 16}, 0}, // CAS PD (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x0CE8, {0, 0, 16}, 0}, // CAS DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x0CF0, {0, 0, 16}, 0}, // CAS IX (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x0E10, {0, 18, 9}, 0}, // MOVES AI (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x0E18, {0, 18, 9}, 0}, // MOVES PI (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x0E20, {0, 18, 9}, 0}, // MOVES PD (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x0E28, {0, 18, 9}, 0}, // MOVES DI (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x0E30, {0, 18, 9}, 0}, // MOVES IX (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x0E50, {0, 18, 9}, 0}, // MOVES AI (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x0E58, {0, 18, 9}, 0}, // MOVES PI (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x0E60, {0, 18, 9}, 0}, // MOVES PD (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x0E68, {0, 18, 9}, 0}, // MOVES DI (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x0E70, {0, 18, 9}, 0}, // MOVES IX (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x0E90, {0, 18, 9}, 0}, // MOVES AI (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x0E98, {0, 18, 9}, 0}, // MOVES PI (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x0EA0, {0, 18, 9}, 0}, // MOVES PD (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x0EA8, {0, 18, 9}, 0}, // MOVES DI (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x0EB0, {0, 18, 9}, 0}, // MOVES IX (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x0ED0, {0, 0, 16}, 0}, // CAS AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x0ED8, {0, 0, 16}, 0}, // CAS PI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x0EE0, {0, 0, 16}, 0}, // CAS PD (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x0EE8, {0, 0, 16}, 0}, // CAS DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x0EF0, {0, 0, 16}, 0}, // CAS IX (68020)
    {&M68K_OpMoveB_D_Aw, 0xFFF8, 0x11C0, {12, 12, 5}, 0}, // MOVE.B D,AW
    {&M68K_OpMoveB_Ai_Aw, 0xFFF8, 0x11D0, {16, 16, 9}, 0}, // MOVE.B AI,AW
    {&M68K_OpMoveB_Pi_Aw, 0xFFF8, 0x11D8, {16, 16, 9}, 0}, // MOVE.B PI,AW
    {&M68K_OpMoveB_Pd_Aw, 0xFFF8, 0x11E0, {18, 18, 10}, 0}, // MOVE.B PD,AW
    {&M68K_OpMoveB_Di_Aw, 0xFFF8, 0x11E8, {20, 20, 10}, 0}, // MOVE.B DI,AW
    {&M68K_OpMoveB_Ix_Aw, 0xFFF8, 0x11F0, {22, 22, 12}, 0}, // MOVE.B IX,AW
    {&M68K_OpMoveB_D_Al, 0xFFF8, 0x13C0, {16, 16, 6}, 0}, // MOVE.B D,AL
    {&M68K_OpMoveB_Ai_Al, 0xFFF8, 0x13D0, {20, 20, 10}, 0}, // MOVE.B AI,AL
    {&M68K_OpMoveB_Pi_Al, 0xFFF8, 0x13D8, {20, 20, 10}, 0}, // MOVE.B PI,AL
    {&M68K_OpMoveB_Pd_Al, 0xFFF8, 0x13E0, {22, 22, 11}, 0}, // MOVE.B PD,AL
    {&M68K_OpMoveB_Di_Al, 0xFFF8, 0x13E8, {24, 24, 11}, 0}, // MOVE.B DI,AL
    {&M68K_OpMoveB_Ix_Al, 0xFFF8, 0x13F0, {26, 26, 13}, 0}, // MOVE.B IX,AL
    {&M68K_OpMoveB_D_Pi7, 0xFFF8, 0x1EC0, {8, 8, 6}, 0}, // MOVE.B D,PI7
    {&M68K_OpMoveB_Ai_Pi7, 0xFFF8, 0x1ED0, {12, 12, 10}, 0}, // MOVE.B AI,PI7
    {&M68K_OpMoveB_Pi_Pi7, 0xFFF8, 0x1ED8, {12, 12, 10}, 0}, // MOVE.B PI,PI7
    {&M68K_OpMoveB_Pd_Pi7, 0xFFF8, 0x1EE0, {14, 14, 11}, 0}, // MOVE.B PD,PI7
    {&M68K_OpMoveB_Di_Pi7, 0xFFF8, 0x1EE8, {16, 16, 11}, 0}, // MOVE.B DI,PI7
    {&M68K_OpMoveB_Ix_Pi7, 0xFFF8, 0x1EF0, {18, 18, 13}, 0}, // MOVE.B IX,PI7
    {&M68K_OpMoveB_D_Pd7, 0xFFF8, 0x1F00, {8, 8, 5}, 0}, // MOVE.B D,PD7
    {&M68K_OpMoveB_Ai_Pd7, 0xFFF8, 0x1F10, {12, 12, 9}, 0}, // MOVE.B AI,PD7
    {&M68K_OpMoveB_Pi_Pd7, 0xFFF8, 0x1F18, {12, 12, 9}, 0}, // MOVE.B PI,PD7
    {&M68K_OpMoveB_Pd_Pd7, 0xFFF8, 0x1F20, {14, 14, 10}, 0}, // MOVE.B PD,PD7
    {&M68K_OpMoveB_Di_Pd7, 0xFFF8, 0x1F28, {16, 16, 10}, 0}, // MOVE.B DI,PD7
    {&M68K_OpMoveB_Ix_Pd7, 0xFFF8, 0x1F30, {18, 18, 12}, 0}, // MOVE.B IX,PD7
    {&M68K_OpMoveL_D_Aw, 0xFFF8, 0x21C0, {16, 16, 5}, 0}, // MOVE.L D,AW
    {&M68K_OpMoveL_A_Aw, 0xFFF8, 0x21C8, {16, 16, 5}, 0}, // MOVE.L A,AW
    {&M68K_OpMoveL_Ai_Aw, 0xFFF8, 0x21D0, {24, 24, 9}, 0}, // MOVE.L AI,AW
    {&M68K_OpMoveL_Pi_Aw, 0xFFF8, 0x21D8, {24, 24, 9}, 0}, // MOVE.L PI,AW
    {&M68K_OpMoveL_Pd_Aw, 0xFFF8, 0x21E0, {26, 26, 10}, 0}, // MOVE.L PD,AW
    {&M68K_OpMoveL_Di_Aw, 0xFFF8, 0x21E8, {28, 28, 10}, 0}, // MOVE.L DI,AW
    {&M68K_OpMoveL_Ix_Aw, 0xFFF8, 0x21F0, {30, 30, 12}, 0}, // MOVE.L IX,AW
    {&M68K_OpMoveL_D_Al, 0xFFF8, 0x23C0, {20, 20, 6}, 0}, // MOVE.L D,AL
    {&M68K_OpMoveL_A_Al, 0xFFF8, 0x23C8, {20, 20, 6}, 0}, // MOVE.L A,AL
    {&M68K_OpMoveL_Ai_Al, 0xFFF8, 0x23D0, {28, 28, 10}, 0}, // MOVE.L AI,AL
    {&M68K_OpMoveL_Pi_Al, 0xFFF8, 0x23D8, {28, 28, 10}, 0}, // MOVE.L PI,AL
    {&M68K_OpMoveL_Pd_Al, 0xFFF8, 0x23E0, {30, 30, 11}, 0}, // MOVE.L PD,AL
    {&M68K_OpMoveL_Di_Al, 0xFFF8, 0x23E8, {32, 32, 11}, 0}, // MOVE.L DI,AL
    {&M68K_OpMoveL_Ix_Al, 0xFFF8, 0x23F0, {34, 34, 13}, 0}, // MOVE.L IX,AL
    {&M68K_OpMoveW_D_Aw, 0xFFF8, 0x31C0, {12, 12, 5}, 0}, // MOVE.W D,AW
    {&M68K_OpMoveW_A_Aw, 0xFFF8, 0x31C8, {12, 12, 5}, 0}, // MOVE.W A,AW
    {&M68K_OpMoveW_Ai_Aw, 0xFFF8, 0x31D0, {16, 16, 9}, 0}, // MOVE.W AI,AW
    {&M68K_OpMoveW_Pi_Aw, 0xFFF8, 0x31D8, {16, 16, 9}, 0}, // MOVE.W PI,AW
    {&M68K_OpMoveW_Pd_Aw, 0xFFF8, 0x31E0, {18, 18, 10}, 0}, // MOVE.W PD,AW
    {&M68K_OpMoveW_Di_Aw, 0xFFF8, 0x31E8, {20, 20, 10}, 0}, // MOVE.W DI,AW
    {&M68K_OpMoveW_Ix_Aw, 0xFFF8, 0x31F0, {22, 22, 12}, 0}, // MOVE.W IX,AW
    {&M68K_OpMoveW_D_Al, 0xFFF8, 0x33C0, {16, 16, 6}, 0}, // MOVE.W D,AL
    {&M68K_OpMoveW_A_Al, 0xFFF8, 0x33C8, {16, 16, 6}, 0}, // MOVE.W A,AL
    {&M68K_OpMoveW_Ai_Al, 0xFFF8, 0x33D0, {20, 20, 10}, 0}, // MOVE.W AI,AL
    {&M68K_OpMoveW_Pi_Al, 0xFFF8, 0x33D8, {20, 20, 10}, 0}, // MOVE.W PI,AL
    {&M68K_OpMoveW_Pd_Al, 0xFFF8, 0x33E0, {22, 22, 11}, 0}, // MOVE.W PD,AL
    {&M68K_OpMoveW_Di_Al, 0xFFF8, 0x33E8, {24, 24, 11}, 0}, // MOVE.W DI,AL
    {&M68K_OpMoveW_Ix_Al, 0xFFF8, 0x33F0, {26, 26, 13}, 0}, // MOVE.W IX,AL
    {&M68K_OpNegxB_D, 0xFFF8, 0x4000, {4, 4, 2}, 0}, // NEGX.B D
    {&M68K_OpNegxB_Ai, 0xFFF8, 0x4010, {12, 12, 8}, 0}, // NEGX.B AI
    {&M68K_OpNegxB_Pi, 0xFFF8, 0x4018, {12, 12, 8}, 0}, // NEGX.B PI
    {&M68K_OpNegxB_Pd, 0xFFF8, 0x4020, {14, 14, 9}, 0}, // NEGX.B PD
    {&M68K_OpNegxB_Di, 0xFFF8, 0x4028, {16, 16, 9}, 0}, // NEGX.B DI
    {&M68K_OpNegxB_Ix, 0xFFF8, 0x4030, {18, 18, 11}, 0}, // NEGX.B IX
    {&M68K_OpNegxW_D, 0xFFF8, 0x4040, {4, 4, 2}, 0}, // NEGX.W D
    {&M68K_OpNegxW_Ai, 0xFFF8, 0x4050, {12, 12, 8}, 0}, // NEGX.W AI
    {&M68K_OpNegxW_Pi, 0xFFF8, 0x4058, {12, 12, 8}, 0}, // NEGX.W PI
    {&M68K_OpNegxW_Pd, 0xFFF8, 0x4060, {14, 14, 9}, 0}, // NEGX.W PD
    {&M68K_OpNegxW_Di, 0xFFF8, 0x4068, {16, 16, 9}, 0}, // NEGX.W DI
    {&M68K_OpNegxW_Ix, 0xFFF8, 0x4070, {18, 18, 11}, 0}, // NEGX.W IX
    {&M68K_OpNegxL_D, 0xFFF8, 0x4080, {6, 6, 2}, 0}, // NEGX.L D
    {&M68K_OpNegxL_Ai, 0xFFF8, 0x4090, {20, 20, 8}, 0}, // NEGX.L AI
    {&M68K_OpNegxL_Pi, 0xFFF8, 0x4098, {20, 20, 8}, 0}, // NEGX.L PI
    {&M68K_OpNegxL_Pd, 0xFFF8, 0x40A0, {22, 22, 9}, 0}, // NEGX.L PD
    {&M68K_OpNegxL_Di, 0xFFF8, 0x40A8, {24, 24, 9}, 0}, // NEGX.L DI
    {&M68K_OpNegxL_Ix, 0xFFF8, 0x40B0, {26, 26, 11}, 0}, // NEGX.L IX
    {&M68K_OpMoveFromSr_D, 0xFFF8, 0x40C0, {6, 4, 8}, 0}, // MOVE SR,D
    {&M68K_OpMoveFromSr_Ai, 0xFFF8, 0x40D0, {12, 12, 12}, 0}, // MOVE SR,AI
    {&M68K_OpMoveFromSr_Pi, 0xFFF8, 0x40D8, {12, 12, 12}, 0}, // MOVE SR,PI
    {&M68K_OpMoveFromSr_Pd, 0xFFF8, 0x40E0, {14, 14, 13}, 0}, // MOVE SR,PD
    {&M68K_OpMoveFromSr_Di, 0xFFF8, 0x40E8, {16, 16, 13}, 0}, // MOVE SR,DI
    {&M68K_OpMoveFromSr_Ix, 0xFFF8, 0x40F0, {18, 18, 15}, 0}, // MOVE SR,IX
    {&M68K_OpClr<M68K_SZ_B, M68K_EA_D>, 0xFFF8, 0x4200, {4, 4, 2}, 0}, // CLR.B D
    {&M68K_OpClr<M68K_SZ_B, M68K_EA_AI>, 0xFFF8, 0x4210, {12, 8, 8}, 0}, // CLR.B AI
    {&M68K_OpClr<M68K_SZ_B, M68K_EA_PI>, 0xFFF8, 0x4218, {12, 8, 8}, 0}, // CLR.B PI
    {&M68K_OpClr<M68K_SZ_B, M68K_EA_PD>, 0xFFF8, 0x4220, {14, 10, 9}, 0}, // CLR.B PD
    {&M68K_OpClr<M68K_SZ_B, M68K_EA_DI>, 0xFFF8, 0x4228, {16, 12, 9}, 0}, // CLR.B DI
    {&M68K_OpClr<M68K_SZ_B, M68K_EA_IX>, 0xFFF8, 0x4230, {18, 14, 11}, 0}, // CLR.B IX
    {&M68K_OpClr<M68K_SZ_W, M68K_EA_D>, 0xFFF8, 0x4240, {4, 4, 2}, 0}, // CLR.W D
    {&M68K_OpClr<M68K_SZ_W, M68K_EA_AI>, 0xFFF8, 0x4250, {12, 8, 8}, 0}, // CLR.W AI
    {&M68K_OpClr<M68K_SZ_W, M68K_EA_PI>, 0xFFF8, 0x4258, {12, 8, 8}, 0}, // CLR.W PI
    {&M68K_OpClr<M68K_SZ_W, M68K_EA_PD>, 0xFFF8, 0x4260, {14, 10, 9}, 0}, // CLR.W PD
    {&M68K_OpClr<M68K_SZ_W, M68K_EA_DI>, 0xFFF8, 0x4268, {16, 12, 9}, 0}, // CLR.W DI
    {&M68K_OpClr<M68K_SZ_W, M68K_EA_IX>, 0xFFF8, 0x4270, {18, 14, 11}, 0}, // CLR.W IX
    {&M68K_OpClr<M68K_SZ_L, M68K_EA_D>, 0xFFF8, 0x4280, {6, 6, 2}, 0}, // CLR.L D
    {&M68K_OpClr<M68K_SZ_L, M68K_EA_AI>, 0xFFF8, 0x4290, {20, 12, 8}, 0}, // CLR.L AI
    {&M68K_OpClr<M68K_SZ_L, M68K_EA_PI>, 0xFFF8, 0x4298, {20, 12, 8}, 0}, // CLR.L PI
    {&M68K_OpClr<M68K_SZ_L, M68K_EA_PD>, 0xFFF8, 0x42A0, {22, 14, 9}, 0}, // CLR.L PD
    {&M68K_OpClr<M68K_SZ_L, M68K_EA_DI>, 0xFFF8, 0x42A8, {24, 16, 9}, 0}, // CLR.L DI
    {&M68K_OpClr<M68K_SZ_L, M68K_EA_IX>, 0xFFF8, 0x42B0, {26, 20, 11}, 0}, // CLR.L IX
    {&M68K_OpIllegal, 0xFFF8, 0x42C0, {0, 4, 4}, 0}, // MOVE CCR,D (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x42D0, {0, 4, 4}, 0}, // MOVE CCR,AI (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x42D8, {0, 4, 4}, 0}, // MOVE CCR,PI (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x42E0, {0, 4, 4}, 0}, // MOVE CCR,PD (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x42E8, {0, 4, 4}, 0}, // MOVE CCR,DI (68010)
    {&M68K_OpIllegal, 0xFFF8, 0x42F0, {0, 4, 4}, 0}, // MOVE CCR,IX (68010)
    {&M68K_OpNegB_D, 0xFFF8, 0x4400, {4, 4, 2}, 0}, // NEG.B D
    {&M68K_OpNegB_Ai, 0xFFF8, 0x4410, {12, 12, 8}, 0}, // NEG.B AI
    {&M68K_OpNegB_Pi, 0xFFF8, 0x4418, {12, 12, 8}, 0}, // NEG.B PI
    {&M68K_OpNegB_Pd, 0xFFF8, 0x4420, {14, 14, 9}, 0}, // NEG.B PD
    {&M68K_OpNegB_Di, 0xFFF8, 0x4428, {16, 16, 9}, 0}, // NEG.B DI
    {&M68K_OpNegB_Ix, 0xFFF8, 0x4430, {18, 18, 11}, 0}, // NEG.B IX
    {&M68K_OpNegW_D, 0xFFF8, 0x4440, {4, 4, 2}, 0}, // NEG.W D
    {&M68K_OpNegW_Ai, 0xFFF8, 0x4450, {12, 12, 8}, 0}, // NEG.W AI
    {&M68K_OpNegW_Pi, 0xFFF8, 0x4458, {12, 12, 8}, 0}, // NEG.W PI
    {&M68K_OpNegW_Pd, 0xFFF8, 0x4460, {14, 14, 9}, 0}, // NEG.W PD
    {&M68K_OpNegW_Di, 0xFFF8, 0x4468, {16, 16, 9}, 0}, // NEG.W DI
    {&M68K_OpNegW_Ix, 0xFFF8, 0x4470, {18, 18, 11}, 0}, // NEG.W IX
    {&M68K_OpNegL_D, 0xFFF8, 0x4480, {6, 6, 2}, 0}, // NEG.L D
    {&M68K_OpNegL_Ai, 0xFFF8, 0x4490, {20, 20, 8}, 0}, // NEG.L AI
    {&M68K_OpNegL_Pi, 0xFFF8, 0x4498, {20, 20, 8}, 0}, // NEG.L PI
    {&M68K_OpNegL_Pd, 0xFFF8, 0x44A0, {22, 22, 9}, 0}, // NEG.L PD
    {&M68K_OpNegL_Di, 0xFFF8, 0x44A8, {24, 24, 9}, 0}, // NEG.L DI
    {&M68K_OpNegL_Ix, 0xFFF8, 0x44B0, {26, 26, 11}, 0}, // NEG.L IX
    {&M68K_OpMoveToCcr_D, 0xFFF8, 0x44C0, {12, 12, 4}, 0}, // MOVE D,CCR
    {&M68K_OpMoveToCcr_Ai, 0xFFF8, 0x44D0, {16, 16, 8}, 0}, // MOVE AI,CCR
    {&M68K_OpMoveToCcr_Pi, 0xFFF8, 0x44D8, {16, 16, 8}, 0}, // MOVE PI,CCR
    {&M68K_OpMoveToCcr_Pd, 0xFFF8, 0x44E0, {18, 18, 9}, 0}, // MOVE PD,CCR
    {&M68K_OpMoveToCcr_Di, 0xFFF8, 0x44E8, {20, 20, 9}, 0}, // MOVE DI,CCR
    {&M68K_OpMoveToCcr_Ix, 0xFFF8, 0x44F0, {22, 22, 11}, 0}, // MOVE IX,CCR
    {&M68K_OpNotB_D, 0xFFF8, 0x4600, {4, 4, 2}, 0}, // NOT.B D
    {&M68K_OpNotB_Ai, 0xFFF8, 0x4610, {12, 12, 8}, 0}, // NOT.B AI
    {&M68K_OpNotB_Pi, 0xFFF8, 0x4618, {12, 12, 8}, 0}, // NOT.B PI
    {&M68K_OpNotB_Pd, 0xFFF8, 0x4620, {14, 14, 9}, 0}, // NOT.B PD
    {&M68K_OpNotB_Di, 0xFFF8, 0x4628, {16, 16, 9}, 0}, // NOT.B DI
    {&M68K_OpNotB_Ix, 0xFFF8, 0x4630, {18, 18, 11}, 0}, // NOT.B IX
    {&M68K_OpNotW_D, 0xFFF8, 0x4640, {4, 4, 2}, 0}, // NOT.W D
    {&M68K_OpNotW_Ai, 0xFFF8, 0x4650, {12, 12, 8}, 0}, // NOT.W AI
    {&M68K_OpNotW_Pi, 0xFFF8, 0x4658, {12, 12, 8}, 0}, // NOT.W PI
    {&M68K_OpNotW_Pd, 0xFFF8, 0x4660, {14, 14, 9}, 0}, // NOT.W PD
    {&M68K_OpNotW_Di, 0xFFF8, 0x4668, {16, 16, 9}, 0}, // NOT.W DI
    {&M68K_OpNotW_Ix, 0xFFF8, 0x4670, {18, 18, 11}, 0}, // NOT.W IX
    {&M68K_OpNotL_D, 0xFFF8, 0x4680, {6, 6, 2}, 0}, // NOT.L D
    {&M68K_OpNotL_Ai, 0xFFF8, 0x4690, {20, 20, 8}, 0}, // NOT.L AI
    {&M68K_OpNotL_Pi, 0xFFF8, 0x4698, {20, 20, 8}, 0}, // NOT.L PI
    {&M68K_OpNotL_Pd, 0xFFF8, 0x46A0, {22, 22, 9}, 0}, // NOT.L PD
    {&M68K_OpNotL_Di, 0xFFF8, 0x46A8, {24, 24, 9}, 0}, // NOT.L DI
    {&M68K_OpNotL_Ix, 0xFFF8, 0x46B0, {26, 26, 11}, 0}, // NOT.L IX
    {&M68K_OpMoveToSr_D, 0xFFF8, 0x46C0, {12, 12, 8}, 0}, // MOVE D,SR
    {&M68K_OpMoveToSr_Ai, 0xFFF8, 0x46D0, {16, 16, 12}, 0}, // MOVE AI,SR
    {&M68K_OpMoveToSr_Pi, 0xFFF8, 0x46D8, {16, 16, 12}, 0}, // MOVE PI,SR
    {&M68K_OpMoveToSr_Pd, 0xFFF8, 0x46E0, {18, 18, 13}, 0}, // MOVE PD,SR
    {&M68K_OpMoveToSr_Di, 0xFFF8, 0x46E8, {20, 20, 13}, 0}, // MOVE DI,SR
    {&M68K_OpMoveToSr_Ix, 0xFFF8, 0x46F0, {22, 22, 15}, 0}, // MOVE IX,SR
    {&M68K_OpNbcd_D, 0xFFF8, 0x4800, {6, 6, 6}, 0}, // NBCD D
    {&M68K_OpIllegal, 0xFFF8, 0x4808, {0, 0, 6}, 0}, // LINK.L An (68020)
    {&M68K_OpNbcd_Ai, 0xFFF8, 0x4810, {12, 12, 10}, 0}, // NBCD AI
    {&M68K_OpNbcd_Pi, 0xFFF8, 0x4818, {12, 12, 10}, 0}, // NBCD PI
    {&M68K_OpNbcd_Pd, 0xFFF8, 0x4820, {14, 14, 11}, 0}, // NBCD PD
    {&M68K_OpNbcd_Di, 0xFFF8, 0x4828, {16, 16, 11}, 0}, // NBCD DI
    {&M68K_OpNbcd_Ix, 0xFFF8, 0x4830, {18, 18, 13}, 0}, // NBCD IX
    {&M68K_OpSwap, 0xFFF8, 0x4840, {4, 4, 4}, 0}, // SWAP Dn
    {&M68K_OpIllegal, 0xFFF8, 0x4848, {0, 10, 10}, 0}, // BKPT (68010)
    {&M68K_OpPea_Ai, 0xFFF8, 0x4850, {10, 10, 5}, 0}, // PEA AI
    {&M68K_OpPea_Di, 0xFFF8, 0x4868, {16, 16, 6}, 0}, // PEA DI
    {&M68K_OpPea_Ix, 0xFFF8, 0x4870, {20, 20, 8}, 0}, // PEA IX
    {&M68K_OpExtW, 0xFFF8, 0x4880, {4, 4, 4}, 0}, // EXT.W Dn
    {&M68K_OpMovemToMemW_Ai, 0xFFF8, 0x4890, {12, 12, 8}, 0}, // MOVEM ToMemW AI
    {&M68K_OpMovemToMemW_Pd, 0xFFF8, 0x48A0, {8, 8, 4}, 0}, // MOVEM ToMemW PD
    {&M68K_OpMovemToMemW_Di, 0xFFF8, 0x48A8, {16, 16, 9}, 0}, // MOVEM ToMemW DI
    {&M68K_OpMovemToMemW_Ix, 0xFFF8, 0x48B0, {18, 18, 11}, 0}, // MOVEM ToMemW IX
    {&M68K_OpExtL, 0xFFF8, 0x48C0, {4, 4, 4}, 0}, // EXT.L Dn
    {&M68K_OpMovemToMemL_Ai, 0xFFF8, 0x48D0, {16, 16, 8}, 0}, // MOVEM ToMemL AI
    {&M68K_OpMovemToMemL_Pd, 0xFFF8, 0x48E0, {8, 8, 4}, 0}, // MOVEM ToMemL PD
    {&M68K_OpMovemToMemL_Di, 0xFFF8, 0x48E8, {20, 20, 9}, 0}, // MOVEM ToMemL DI
    {&M68K_OpMovemToMemL_Ix, 0xFFF8, 0x48F0, {22, 22, 11}, 0}, // MOVEM ToMemL IX
    {&M68K_OpIllegal, 0xFFF8, 0x49C0, {0, 0, 4}, 0}, // EXTB.L (68020)
    {&M68K_OpTstB_D, 0xFFF8, 0x4A00, {4, 4, 2}, 0}, // TST.B D
    {&M68K_OpTstB_Ai, 0xFFF8, 0x4A10, {8, 8, 6}, 0}, // TST.B AI
    {&M68K_OpTstB_Pi, 0xFFF8, 0x4A18, {8, 8, 6}, 0}, // TST.B PI
    {&M68K_OpTstB_Pd, 0xFFF8, 0x4A20, {10, 10, 7}, 0}, // TST.B PD
    {&M68K_OpTstB_Di, 0xFFF8, 0x4A28, {12, 12, 7}, 0}, // TST.B DI
    {&M68K_OpTstB_Ix, 0xFFF8, 0x4A30, {14, 14, 9}, 0}, // TST.B IX
    {&M68K_OpTstW_D, 0xFFF8, 0x4A40, {4, 4, 2}, 0}, // TST.W D
    {&M68K_OpIllegal, 0xFFF8, 0x4A48, {0, 0, 2}, 0}, // TST.W An (68020)
    {&M68K_OpTstW_Ai, 0xFFF8, 0x4A50, {8, 8, 6}, 0}, // TST.W AI
    {&M68K_OpTstW_Pi, 0xFFF8, 0x4A58, {8, 8, 6}, 0}, // TST.W PI
    {&M68K_OpTstW_Pd, 0xFFF8, 0x4A60, {10, 10, 7}, 0}, // TST.W PD
    {&M68K_OpTstW_Di, 0xFFF8, 0x4A68, {12, 12, 7}, 0}, // TST.W DI
    {&M68K_OpTstW_Ix, 0xFFF8, 0x4A70, {14, 14, 9}, 0}, // TST.W IX
    {&M68K_OpTstL_D, 0xFFF8, 0x4A80, {4, 4, 2}, 0}, // TST.L D
    {&M68K_OpIllegal, 0xFFF8, 0x4A88, {0, 0, 2}, 0}, // TST.L An (68020)
    {&M68K_OpTstL_Ai, 0xFFF8, 0x4A90, {12, 12, 6}, 0}, // TST.L AI
    {&M68K_OpTstL_Pi, 0xFFF8, 0x4A98, {12, 12, 6}, 0}, // TST.L PI
    {&M68K_OpTstL_Pd, 0xFFF8, 0x4AA0, {14, 14, 7}, 0}, // TST.L PD
    {&M68K_OpTstL_Di, 0xFFF8, 0x4AA8, {16, 16, 7}, 0}, // TST.L DI
    {&M68K_OpTstL_Ix, 0xFFF8, 0x4AB0, {18, 18, 9}, 0}, // TST.L IX
    {&M68K_OpTas_D, 0xFFF8, 0x4AC0, {4, 4, 4}, 0}, // TAS D
    {&M68K_OpTas_Ai, 0xFFF8, 0x4AD0, {18, 18, 16}, 0}, // TAS AI
    {&M68K_OpTas_Pi, 0xFFF8, 0x4AD8, {18, 18, 16}, 0}, // TAS PI
    {&M68K_OpTas_Pd, 0xFFF8, 0x4AE0, {20, 20, 17}, 0}, // TAS PD
    {&M68K_OpTas_Di, 0xFFF8, 0x4AE8, {22, 22, 17}, 0}, // TAS DI
    {&M68K_OpTas_Ix, 0xFFF8, 0x4AF0, {24, 24, 19}, 0}, // TAS IX
    {&M68K_OpIllegal, 0xFFF8, 0x4C00, {0, 0, 43}, 0}, // MULS.L/MULU.L D (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x4C10, {0, 0, 43}, 0}, // MULS.L/MULU.L AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x4C18, {0, 0, 43}, 0}, // MULS.L/MULU.L PI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x4C20, {0, 0, 43}, 0}, // MULS.L/MULU.L PD (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x4C28, {0, 0, 43}, 0}, // MULS.L/MULU.L DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x4C30, {0, 0, 43}, 0}, // MULS.L/MULU.L IX (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x4C40, {0, 0, 84}, 0}, // DIVS.L/DIVU.L D (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x4C50, {0, 0, 84}, 0}, // DIVS.L/DIVU.L AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x4C58, {0, 0, 84}, 0}, // DIVS.L/DIVU.L PI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x4C60, {0, 0, 84}, 0}, // DIVS.L/DIVU.L PD (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x4C68, {0, 0, 84}, 0}, // DIVS.L/DIVU.L DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x4C70, {0, 0, 84}, 0}, // DIVS.L/DIVU.L IX (68020)
    {&M68K_OpMovemToRegW_Ai, 0xFFF8, 0x4C90, {16, 16, 12}, 0}, // MOVEM ToRegW AI
    {&M68K_OpMovemToRegW_Pi, 0xFFF8, 0x4C98, {12, 12, 8}, 0}, // MOVEM ToRegW PI
    {&M68K_OpMovemToRegW_Di, 0xFFF8, 0x4CA8, {20, 20, 13}, 0}, // MOVEM ToRegW DI
    {&M68K_OpMovemToRegW_Ix, 0xFFF8, 0x4CB0, {22, 22, 15}, 0}, // MOVEM ToRegW IX
    {&M68K_OpMovemToRegL_Ai, 0xFFF8, 0x4CD0, {20, 20, 12}, 0}, // MOVEM ToRegL AI
    {&M68K_OpMovemToRegL_Pi, 0xFFF8, 0x4CD8, {12, 12, 8}, 0}, // MOVEM ToRegL PI
    {&M68K_OpMovemToRegL_Di, 0xFFF8, 0x4CE8, {24, 24, 13}, 0}, // MOVEM ToRegL DI
    {&M68K_OpMovemToRegL_Ix, 0xFFF8, 0x4CF0, {26, 26, 15}, 0}, // MOVEM ToRegL IX
    {&M68K_OpLink, 0xFFF8, 0x4E50, {16, 16, 5}, 0}, // LINK An,#
    {&M68K_OpUnlk_A, 0xFFF8, 0x4E58, {12, 12, 6}, 0}, // UNLK An
    {&M68K_OpMoveToUsp, 0xFFF8, 0x4E60, {4, 6, 2}, 0}, // MOVE An,USP
    {&M68K_OpMoveFromUsp, 0xFFF8, 0x4E68, {4, 6, 2}, 0}, // MOVE USP,An
    {&M68K_OpJsr<M68K_EA_AI>, 0xFFF8, 0x4E90, {16, 16, 4}, 0}, // JSR AI
    {&M68K_OpJsr<M68K_EA_DI>, 0xFFF8, 0x4EA8, {18, 18, 5}, 0}, // JSR DI
    {&M68K_OpJsr<M68K_EA_IX>, 0xFFF8, 0x4EB0, {22, 22, 7}, 0}, // JSR IX
    {&M68K_OpJmp<M68K_EA_AI>, 0xFFF8, 0x4ED0, {8, 8, 4}, 0}, // JMP AI
    {&M68K_OpJmp<M68K_EA_DI>, 0xFFF8, 0x4EE8, {10, 10, 5}, 0}, // JMP DI
    {&M68K_OpJmp<M68K_EA_IX>, 0xFFF8, 0x4EF0, {12, 12, 7}, 0}, // JMP IX
    {&M68K_OpSt_D, 0xFFF8, 0x50C0, {6, 4, 4}, 0}, // ST D
    {&M68K_OpDbcc<0>, 0xFFF8, 0x50C8, {12, 12, 6}, 0}, // DBT Dn
    {&M68K_OpSt_Ai, 0xFFF8, 0x50D0, {12, 12, 10}, 0}, // ST AI
    {&M68K_OpSt_Pi, 0xFFF8, 0x50D8, {12, 12, 10}, 0}, // ST PI
    {&M68K_OpSt_Pd, 0xFFF8, 0x50E0, {14, 14, 11}, 0}, // ST PD
    {&M68K_OpSt_Di, 0xFFF8, 0x50E8, {16, 16, 11}, 0}, // ST DI
    {&M68K_OpSt_Ix, 0xFFF8, 0x50F0, {18, 18, 13}, 0}, // ST IX
    {&M68K_OpSf_D, 0xFFF8, 0x51C0, {4, 4, 4}, 0}, // SF D
    {&M68K_OpDbcc<1>, 0xFFF8, 0x51C8, {14, 14, 6}, 0}, // DBF Dn
    {&M68K_OpSf_Ai, 0xFFF8, 0x51D0, {12, 12, 10}, 0}, // SF AI
    {&M68K_OpSf_Pi, 0xFFF8, 0x51D8, {12, 12, 10}, 0}, // SF PI
    {&M68K_OpSf_Pd, 0xFFF8, 0x51E0, {14, 14, 11}, 0}, // SF PD
    {&M68K_OpSf_Di, 0xFFF8, 0x51E8, {16, 16, 11}, 0}, // SF DI
    {&M68K_OpSf_Ix, 0xFFF8, 0x51F0, {18, 18, 13}, 0}, // SF IX
    {&M68K_OpShi_D, 0xFFF8, 0x52C0, {4, 4, 4}, 0}, // SHI D
    {&M68K_OpDbcc<2>, 0xFFF8, 0x52C8, {12, 12, 6}, 0}, // DBHI Dn
    {&M68K_OpShi_Ai, 0xFFF8, 0x52D0, {12, 12, 10}, 0}, // SHI AI
    {&M68K_OpShi_Pi, 0xFFF8, 0x52D8, {12, 12, 10}, 0}, // SHI PI
    {&M68K_OpShi_Pd, 0xFFF8, 0x52E0, {14, 14, 11}, 0}, // SHI PD
    {&M68K_OpShi_Di, 0xFFF8, 0x52E8, {16, 16, 11}, 0}, // SHI DI
    {&M68K_OpShi_Ix, 0xFFF8, 0x52F0, {18, 18, 13}, 0}, // SHI IX
    {&M68K_OpSls_D, 0xFFF8, 0x53C0, {4, 4, 4}, 0}, // SLS D
    {&M68K_OpDbcc<3>, 0xFFF8, 0x53C8, {12, 12, 6}, 0}, // DBLS Dn
    {&M68K_OpSls_Ai, 0xFFF8, 0x53D0, {12, 12, 10}, 0}, // SLS AI
    {&M68K_OpSls_Pi, 0xFFF8, 0x53D8, {12, 12, 10}, 0}, // SLS PI
    {&M68K_OpSls_Pd, 0xFFF8, 0x53E0, {14, 14, 11}, 0}, // SLS PD
    {&M68K_OpSls_Di, 0xFFF8, 0x53E8, {16, 16, 11}, 0}, // SLS DI
    {&M68K_OpSls_Ix, 0xFFF8, 0x53F0, {18, 18, 13}, 0}, // SLS IX
    {&M68K_OpShs_D, 0xFFF8, 0x54C0, {4, 4, 4}, 0}, // SHS D
    {&M68K_OpDbcc<4>, 0xFFF8, 0x54C8, {12, 12, 6}, 0}, // DBHS Dn
    {&M68K_OpShs_Ai, 0xFFF8, 0x54D0, {12, 12, 10}, 0}, // SHS AI
    {&M68K_OpShs_Pi, 0xFFF8, 0x54D8, {12, 12, 10}, 0}, // SHS PI
    {&M68K_OpShs_Pd, 0xFFF8, 0x54E0, {14, 14, 11}, 0}, // SHS PD
    {&M68K_OpShs_Di, 0xFFF8, 0x54E8, {16, 16, 11}, 0}, // SHS DI
    {&M68K_OpShs_Ix, 0xFFF8, 0x54F0, {18, 18, 13}, 0}, // SHS IX
    {&M68K_OpSlo_D, 0xFFF8, 0x55C0, {4, 4, 4}, 0}, // SLO D
    {&M68K_OpDbcc<5>, 0xFFF8, 0x55C8, {12, 12, 6}, 0}, // DBLO Dn
    {&M68K_OpSlo_Ai, 0xFFF8, 0x55D0, {12, 12, 10}, 0}, // SLO AI
    {&M68K_OpSlo_Pi, 0xFFF8, 0x55D8, {12, 12, 10}, 0}, // SLO PI
    {&M68K_OpSlo_Pd, 0xFFF8, 0x55E0, {14, 14, 11}, 0}, // SLO PD
    {&M68K_OpSlo_Di, 0xFFF8, 0x55E8, {16, 16, 11}, 0}, // SLO DI
    {&M68K_OpSlo_Ix, 0xFFF8, 0x55F0, {18, 18, 13}, 0}, // SLO IX
    {&M68K_OpSne_D, 0xFFF8, 0x56C0, {4, 4, 4}, 0}, // SNE D
    {&M68K_OpDbcc<6>, 0xFFF8, 0x56C8, {12, 12, 6}, 0}, // DBNE Dn
    {&M68K_OpSne_Ai, 0xFFF8, 0x56D0, {12, 12, 10}, 0}, // SNE AI
    {&M68K_OpSne_Pi, 0xFFF8, 0x56D8, {12, 12, 10}, 0}, // SNE PI
    {&M68K_OpSne_Pd, 0xFFF8, 0x56E0, {14, 14, 11}, 0}, // SNE PD
    {&M68K_OpSne_Di, 0xFFF8, 0x56E8, {16, 16, 11}, 0}, // SNE DI
    {&M68K_OpSne_Ix, 0xFFF8, 0x56F0, {18, 18, 13}, 0}, // SNE IX
    {&M68K_OpSeq_D, 0xFFF8, 0x57C0, {4, 4, 4}, 0}, // SEQ D
    {&M68K_OpDbcc<7>, 0xFFF8, 0x57C8, {12, 12, 6}, 0}, // DBEQ Dn
    {&M68K_OpSeq_Ai, 0xFFF8, 0x57D0, {12, 12, 10}, 0}, // SEQ AI
    {&M68K_OpSeq_Pi, 0xFFF8, 0x57D8, {12, 12, 10}, 0}, // SEQ PI
    {&M68K_OpSeq_Pd, 0xFFF8, 0x57E0, {14, 14, 11}, 0}, // SEQ PD
    {&M68K_OpSeq_Di, 0xFFF8, 0x57E8, {16, 16, 11}, 0}, // SEQ DI
    {&M68K_OpSeq_Ix, 0xFFF8, 0x57F0, {18, 18, 13}, 0}, // SEQ IX
    {&M68K_OpSvc_D, 0xFFF8, 0x58C0, {4, 4, 4}, 0}, // SVC D
    {&M68K_OpDbcc<8>, 0xFFF8, 0x58C8, {12, 12, 6}, 0}, // DBVC Dn
    {&M68K_OpSvc_Ai, 0xFFF8, 0x58D0, {12, 12, 10}, 0}, // SVC AI
    {&M68K_OpSvc_Pi, 0xFFF8, 0x58D8, {12, 12, 10}, 0}, // SVC PI
    {&M68K_OpSvc_Pd, 0xFFF8, 0x58E0, {14, 14, 11}, 0}, // SVC PD
    {&M68K_OpSvc_Di, 0xFFF8, 0x58E8, {16, 16, 11}, 0}, // SVC DI
    {&M68K_OpSvc_Ix, 0xFFF8, 0x58F0, {18, 18, 13}, 0}, // SVC IX
    {&M68K_OpSvs_D, 0xFFF8, 0x59C0, {4, 4, 4}, 0}, // SVS D
    {&M68K_OpDbcc<9>, 0xFFF8, 0x59C8, {12, 12, 6}, 0}, // DBVS Dn
    {&M68K_OpSvs_Ai, 0xFFF8, 0x59D0, {12, 12, 10}, 0}, // SVS AI
    {&M68K_OpSvs_Pi, 0xFFF8, 0x59D8, {12, 12, 10}, 0}, // SVS PI
    {&M68K_OpSvs_Pd, 0xFFF8, 0x59E0, {14, 14, 11}, 0}, // SVS PD
    {&M68K_OpSvs_Di, 0xFFF8, 0x59E8, {16, 16, 11}, 0}, // SVS DI
    {&M68K_OpSvs_Ix, 0xFFF8, 0x59F0, {18, 18, 13}, 0}, // SVS IX
    {&M68K_OpSpl_D, 0xFFF8, 0x5AC0, {4, 4, 4}, 0}, // SPL D
    {&M68K_OpDbcc<10>, 0xFFF8, 0x5AC8, {12, 12, 6}, 0}, // DBPL Dn
    {&M68K_OpSpl_Ai, 0xFFF8, 0x5AD0, {12, 12, 10}, 0}, // SPL AI
    {&M68K_OpSpl_Pi, 0xFFF8, 0x5AD8, {12, 12, 10}, 0}, // SPL PI
    {&M68K_OpSpl_Pd, 0xFFF8, 0x5AE0, {14, 14, 11}, 0}, // SPL PD
    {&M68K_OpSpl_Di, 0xFFF8, 0x5AE8, {16, 16, 11}, 0}, // SPL DI
    {&M68K_OpSpl_Ix, 0xFFF8, 0x5AF0, {18, 18, 13}, 0}, // SPL IX
    {&M68K_OpSmi_D, 0xFFF8, 0x5BC0, {4, 4, 4}, 0}, // SMI D
    {&M68K_OpDbcc<11>, 0xFFF8, 0x5BC8, {12, 12, 6}, 0}, // DBMI Dn
    {&M68K_OpSmi_Ai, 0xFFF8, 0x5BD0, {12, 12, 10}, 0}, // SMI AI
    {&M68K_OpSmi_Pi, 0xFFF8, 0x5BD8, {12, 12, 10}, 0}, // SMI PI
    {&M68K_OpSmi_Pd, 0xFFF8, 0x5BE0, {14, 14, 11}, 0}, // SMI PD
    {&M68K_OpSmi_Di, 0xFFF8, 0x5BE8, {16, 16, 11}, 0}, // SMI DI
    {&M68K_OpSmi_Ix, 0xFFF8, 0x5BF0, {18, 18, 13}, 0}, // SMI IX
    {&M68K_OpSge_D, 0xFFF8, 0x5CC0, {4, 4, 4}, 0}, // SGE D
    {&M68K_OpDbcc<12>, 0xFFF8, 0x5CC8, {12, 12, 6}, 0}, // DBGE Dn
    {&M68K_OpSge_Ai, 0xFFF8, 0x5CD0, {12, 12, 10}, 0}, // SGE AI
    {&M68K_OpSge_Pi, 0xFFF8, 0x5CD8, {12, 12, 10}, 0}, // SGE PI
    {&M68K_OpSge_Pd, 0xFFF8, 0x5CE0, {14, 14, 11}, 0}, // SGE PD
    {&M68K_OpSge_Di, 0xFFF8, 0x5CE8, {16, 16, 11}, 0}, // SGE DI
    {&M68K_OpSge_Ix, 0xFFF8, 0x5CF0, {18, 18, 13}, 0}, // SGE IX
    {&M68K_OpSlt_D, 0xFFF8, 0x5DC0, {4, 4, 4}, 0}, // SLT D
    {&M68K_OpDbcc<13>, 0xFFF8, 0x5DC8, {12, 12, 6}, 0}, // DBLT Dn
    {&M68K_OpSlt_Ai, 0xFFF8, 0x5DD0, {12, 12, 10}, 0}, // SLT AI
    {&M68K_OpSlt_Pi, 0xFFF8, 0x5DD8, {12, 12, 10}, 0}, // SLT PI
    {&M68K_OpSlt_Pd, 0xFFF8, 0x5DE0, {14, 14, 11}, 0}, // SLT PD
    {&M68K_OpSlt_Di, 0xFFF8, 0x5DE8, {16, 16, 11}, 0}, // SLT DI
    {&M68K_OpSlt_Ix, 0xFFF8, 0x5DF0, {18, 18, 13}, 0}, // SLT IX
    {&M68K_OpSgt_D, 0xFFF8, 0x5EC0, {4, 4, 4}, 0}, // SGT D
    {&M68K_OpDbcc<14>, 0xFFF8, 0x5EC8, {12, 12, 6}, 0}, // DBGT Dn
    {&M68K_OpSgt_Ai, 0xFFF8, 0x5ED0, {12, 12, 10}, 0}, // SGT AI
    {&M68K_OpSgt_Pi, 0xFFF8, 0x5ED8, {12, 12, 10}, 0}, // SGT PI
    {&M68K_OpSgt_Pd, 0xFFF8, 0x5EE0, {14, 14, 11}, 0}, // SGT PD
    {&M68K_OpSgt_Di, 0xFFF8, 0x5EE8, {16, 16, 11}, 0}, // SGT DI
    {&M68K_OpSgt_Ix, 0xFFF8, 0x5EF0, {18, 18, 13}, 0}, // SGT IX
    {&M68K_OpSle_D, 0xFFF8, 0x5FC0, {4, 4, 4}, 0}, // SLE D
    {&M68K_OpDbcc<15>, 0xFFF8, 0x5FC8, {12, 12, 6}, 0}, // DBLE Dn
    {&M68K_OpSle_Ai, 0xFFF8, 0x5FD0, {12, 12, 10}, 0}, // SLE AI
    {&M68K_OpSle_Pi, 0xFFF8, 0x5FD8, {12, 12, 10}, 0}, // SLE PI
    {&M68K_OpSle_Pd, 0xFFF8, 0x5FE0, {14, 14, 11}, 0}, // SLE PD
    {&M68K_OpSle_Di, 0xFFF8, 0x5FE8, {16, 16, 11}, 0}, // SLE DI
    {&M68K_OpSle_Ix, 0xFFF8, 0x5FF0, {18, 18, 13}, 0}, // SLE IX
    {&M68K_OpSbcd_Pd_Pd7, 0xFFF8, 0x8F08, {18, 18, 16}, 0}, // SBCD -(Ay),-(A7)
    {&M68K_OpIllegal, 0xFFF8, 0x8F48, {0, 0, 13}, 0}, // PACK -(Ay),-(A7) (68020)
    {&M68K_OpIllegal, 0xFFF8, 0x8F88, {0, 0, 13}, 0}, // UNPK -(Ay),-(A7) (68020)
    {&M68K_OpSubxB_Pd_Pd7, 0xFFF8, 0x9F08, {18, 18, 12}, 0}, // SUBX.B -(Ay),-(A7)
    {&M68K_OpCmpm<M68K_SZ_B, 0, 1>, 0xFFF8, 0xBF08, {12, 12, 9}, 0}, // CMPM.B (Ay)+,(A7)+
    {&M68K_OpAbcdM<0, 1>, 0xFFF8, 0xCF08, {18, 18, 16}, 0}, // ABCD -(Ay),-(A7)
    {&M68K_OpAddxM<M68K_SZ_B, 0, 1>, 0xFFF8, 0xDF08, {18, 18, 12}, 0}, // ADDX.B -(Ay),-(A7)
    {&M68K_OpAsrMem<M68K_EA_AI>, 0xFFF8, 0xE0D0, {12, 12, 9}, 0}, // ASR.W AI
    {&M68K_OpAsrMem<M68K_EA_PI>, 0xFFF8, 0xE0D8, {12, 12, 9}, 0}, // ASR.W PI
    {&M68K_OpAsrMem<M68K_EA_PD>, 0xFFF8, 0xE0E0, {14, 14, 10}, 0}, // ASR.W PD
    {&M68K_OpAsrMem<M68K_EA_DI>, 0xFFF8, 0xE0E8, {16, 16, 10}, 0}, // ASR.W DI
    {&M68K_OpAsrMem<M68K_EA_IX>, 0xFFF8, 0xE0F0, {18, 18, 12}, 0}, // ASR.W IX
    {&M68K_OpAslMem<M68K_EA_AI>, 0xFFF8, 0xE1D0, {12, 12, 10}, 0}, // ASL.W AI
    {&M68K_OpAslMem<M68K_EA_PI>, 0xFFF8, 0xE1D8, {12, 12, 10}, 0}, // ASL.W PI
    {&M68K_OpAslMem<M68K_EA_PD>, 0xFFF8, 0xE1E0, {14, 14, 11}, 0}, // ASL.W PD
    {&M68K_OpAslMem<M68K_EA_DI>, 0xFFF8, 0xE1E8, {16, 16, 11}, 0}, // ASL.W DI
    {&M68K_OpAslMem<M68K_EA_IX>, 0xFFF8, 0xE1F0, {18, 18, 13}, 0}, // ASL.W IX
    {&M68K_OpLsrMem<M68K_EA_AI>, 0xFFF8, 0xE2D0, {12, 12, 9}, 0}, // LSR.W AI
    {&M68K_OpLsrMem<M68K_EA_PI>, 0xFFF8, 0xE2D8, {12, 12, 9}, 0}, // LSR.W PI
    {&M68K_OpLsrMem<M68K_EA_PD>, 0xFFF8, 0xE2E0, {14, 14, 10}, 0}, // LSR.W PD
    {&M68K_OpLsrMem<M68K_EA_DI>, 0xFFF8, 0xE2E8, {16, 16, 10}, 0}, // LSR.W DI
    {&M68K_OpLsrMem<M68K_EA_IX>, 0xFFF8, 0xE2F0, {18, 18, 12}, 0}, // LSR.W IX
    {&M68K_OpLslMem<M68K_EA_AI>, 0xFFF8, 0xE3D0, {12, 12, 9}, 0}, // LSL.W AI
    {&M68K_OpLslMem<M68K_EA_PI>, 0xFFF8, 0xE3D8, {12, 12, 9}, 0}, // LSL.W PI
    {&M68K_OpLslMem<M68K_EA_PD>, 0xFFF8, 0xE3E0, {14, 14, 10}, 0}, // LSL.W PD
    {&M68K_OpLslMem<M68K_EA_DI>, 0xFFF8, 0xE3E8, {16, 16, 10}, 0}, // LSL.W DI
    {&M68K_OpLslMem<M68K_EA_IX>, 0xFFF8, 0xE3F0, {18, 18, 12}, 0}, // LSL.W IX
    {&M68K_OpRoxrW_Ai, 0xFFF8, 0xE4D0, {12, 12, 11}, 0}, // ROXR.W AI
    {&M68K_OpRoxrW_Pi, 0xFFF8, 0xE4D8, {12, 12, 11}, 0}, // ROXR.W PI
    {&M68K_OpRoxrW_Pd, 0xFFF8, 0xE4E0, {14, 14, 12}, 0}, // ROXR.W PD
    {&M68K_OpRoxrW_Di, 0xFFF8, 0xE4E8, {16, 16, 12}, 0}, // ROXR.W DI
    {&M68K_OpRoxrW_Ix, 0xFFF8, 0xE4F0, {18, 18, 14}, 0}, // ROXR.W IX
    {&M68K_OpRoxlW_Ai, 0xFFF8, 0xE5D0, {12, 12, 11}, 0}, // ROXL.W AI
    {&M68K_OpRoxlW_Pi, 0xFFF8, 0xE5D8, {12, 12, 11}, 0}, // ROXL.W PI
    {&M68K_OpRoxlW_Pd, 0xFFF8, 0xE5E0, {14, 14, 12}, 0}, // ROXL.W PD
    {&M68K_OpRoxlW_Di, 0xFFF8, 0xE5E8, {16, 16, 12}, 0}, // ROXL.W DI
    {&M68K_OpRoxlW_Ix, 0xFFF8, 0xE5F0, {18, 18, 14}, 0}, // ROXL.W IX
    {&M68K_OpRorW_Ai, 0xFFF8, 0xE6D0, {12, 12, 11}, 0}, // ROR.W AI
    {&M68K_OpRorW_Pi, 0xFFF8, 0xE6D8, {12, 12, 11}, 0}, // ROR.W PI
    {&M68K_OpRorW_Pd, 0xFFF8, 0xE6E0, {14, 14, 12}, 0}, // ROR.W PD
    {&M68K_OpRorW_Di, 0xFFF8, 0xE6E8, {16, 16, 12}, 0}, // ROR.W DI
    {&M68K_OpRorW_Ix, 0xFFF8, 0xE6F0, {18, 18, 14}, 0}, // ROR.W IX
    {&M68K_OpRolW_Ai, 0xFFF8, 0xE7D0, {12, 12, 11}, 0}, // ROL.W AI
    {&M68K_OpRolW_Pi, 0xFFF8, 0xE7D8, {12, 12, 11}, 0}, // ROL.W PI
    {&M68K_OpRolW_Pd, 0xFFF8, 0xE7E0, {14, 14, 12}, 0}, // ROL.W PD
    {&M68K_OpRolW_Di, 0xFFF8, 0xE7E8, {16, 16, 12}, 0}, // ROL.W DI
    {&M68K_OpRolW_Ix, 0xFFF8, 0xE7F0, {18, 18, 14}, 0}, // ROL.W IX
    {&M68K_OpIllegal, 0xFFF8, 0xE8C0, {0, 0, 10}, 0}, // BFTST D (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xE8D0, {0, 0, 10}, 0}, // BFTST AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xE8E8, {0, 0, 10}, 0}, // BFTST DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xE8F0, {0, 0, 10}, 0}, // BFTST IX (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xE9C0, {0, 0, 10}, 0}, // BFEXTU D (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xE9D0, {0, 0, 10}, 0}, // BFEXTU AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xE9E8, {0, 0, 10}, 0}, // BFEXTU DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xE9F0, {0, 0, 10}, 0}, // BFEXTU IX (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEAC0, {0, 0, 12}, 0}, // BFCHG D (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEAD0, {0, 0, 12}, 0}, // BFCHG AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEAE8, {0, 0, 12}, 0}, // BFCHG DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEAF0, {0, 0, 12}, 0}, // BFCHG IX (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEBC0, {0, 0, 10}, 0}, // BFEXTS D (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEBD0, {0, 0, 10}, 0}, // BFEXTS AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEBE8, {0, 0, 10}, 0}, // BFEXTS DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEBF0, {0, 0, 10}, 0}, // BFEXTS IX (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xECC0, {0, 0, 12}, 0}, // BFCLR D (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xECD0, {0, 0, 12}, 0}, // BFCLR AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xECE8, {0, 0, 12}, 0}, // BFCLR DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xECF0, {0, 0, 12}, 0}, // BFCLR IX (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEDC0, {0, 0, 10}, 0}, // BFFFO D (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEDD0, {0, 0, 10}, 0}, // BFFFO AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEDE8, {0, 0, 10}, 0}, // BFFFO DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEDF0, {0, 0, 10}, 0}, // BFFFO IX (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEEC0, {0, 0, 12}, 0}, // BFSET D (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEED0, {0, 0, 12}, 0}, // BFSET AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEEE8, {0, 0, 12}, 0}, // BFSET DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEEF0, {0, 0, 12}, 0}, // BFSET IX (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEFC0, {0, 0, 12}, 0}, // BFINS D (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEFD0, {0, 0, 12}, 0}, // BFINS AI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEFE8, {0, 0, 12}, 0}, // BFINS DI (68020)
    {&M68K_OpIllegal, 0xFFF8, 0xEFF0, {0, 0, 12}, 0}, // BFINS IX (68020)

    // mask 0xFFFF
    {&M68K_OpOriB_Pi7, 0xFFFF, 0x001F, {16, 16, 8}, 0}, // ORI.B #,PI7
    {&M68K_OpOriB_Pd7, 0xFFFF, 0x0027, {18, 18, 9}, 0}, // ORI.B #,PD7
    {&M68K_OpOriB_Aw, 0xFFFF, 0x0038, {20, 20, 8}, 0}, // ORI.B #,AW
    {&M68K_OpOriB_Al, 0xFFFF, 0x0039, {24, 24, 8}, 0}, // ORI.B #,AL
    {&M68K_OpOriCcr, 0xFFFF, 0x003C, {20, 16, 12}, 0}, // ORI to CCR
    {&M68K_OpOriW_Aw, 0xFFFF, 0x0078, {20, 20, 8}, 0}, // ORI.W #,AW
    {&M68K_OpOriW_Al, 0xFFFF, 0x0079, {24, 24, 8}, 0}, // ORI.W #,AL
    {&M68K_OpOriSr, 0xFFFF, 0x007C, {20, 16, 12}, 0}, // ORI to SR
    {&M68K_OpOriL_Aw, 0xFFFF, 0x00B8, {32, 32, 8}, 0}, // ORI.L #,AW
    {&M68K_OpOriL_Al, 0xFFFF, 0x00B9, {36, 36, 8}, 0}, // ORI.L #,AL
    {&M68K_OpIllegal, 0xFFFF, 0x00F8, {0, 0, 23}, 0}, // CHK2/CMP2 AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x00F9, {0, 0, 23}, 0}, // CHK2/CMP2 AL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x00FA, {0, 0, 23}, 0}, // CHK2/CMP2 PCDI (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x00FB, {0, 0, 23}, 0}, // CHK2/CMP2 PCIX (68020)
    {&M68K_OpAndi<M68K_SZ_B, M68K_EA_PI7>, 0xFFFF, 0x021F, {16, 16, 8}, 0}, // ANDI.B #,PI7
    {&M68K_OpAndi<M68K_SZ_B, M68K_EA_PD7>, 0xFFFF, 0x0227, {18, 18, 9}, 0}, // ANDI.B #,PD7
    {&M68K_OpAndi<M68K_SZ_B, M68K_EA_AW>, 0xFFFF, 0x0238, {20, 20, 8}, 0}, // ANDI.B #,AW
    {&M68K_OpAndi<M68K_SZ_B, M68K_EA_AL>, 0xFFFF, 0x0239, {24, 24, 8}, 0}, // ANDI.B #,AL
    {&M68K_OpAndiCcr, 0xFFFF, 0x023C, {20, 16, 12}, 0}, // ANDI to CCR
    {&M68K_OpAndi<M68K_SZ_W, M68K_EA_AW>, 0xFFFF, 0x0278, {20, 20, 8}, 0}, // ANDI.W #,AW
    {&M68K_OpAndi<M68K_SZ_W, M68K_EA_AL>, 0xFFFF, 0x0279, {24, 24, 8}, 0}, // ANDI.W #,AL
    {&M68K_OpAndiSr, 0xFFFF, 0x027C, {20, 16, 12}, 0}, // ANDI to SR
    {&M68K_OpAndi<M68K_SZ_L, M68K_EA_AW>, 0xFFFF, 0x02B8, {32, 32, 8}, 0}, // ANDI.L #,AW
    {&M68K_OpAndi<M68K_SZ_L, M68K_EA_AL>, 0xFFFF, 0x02B9, {36, 36, 8}, 0}, // ANDI.L #,AL
    {&M68K_OpIllegal, 0xFFFF, 0x02F8, {0, 0, 23}, 0}, // CHK2/CMP2 AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x02F9, {0, 0, 23}, 0}, // CHK2/CMP2 AL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x02FA, {0, 0, 23}, 0}, // CHK2/CMP2 PCDI (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x02FB, {0, 0, 23}, 0}, // CHK2/CMP2 PCIX (68020)
    {&M68K_OpSubiB_Pi7, 0xFFFF, 0x041F, {16, 16, 8}, 0}, // SUBI.B #,PI7
    {&M68K_OpSubiB_Pd7, 0xFFFF, 0x0427, {18, 18, 9}, 0}, // SUBI.B #,PD7
    {&M68K_OpSubiB_Aw, 0xFFFF, 0x0438, {20, 20, 8}, 0}, // SUBI.B #,AW
    {&M68K_OpSubiB_Al, 0xFFFF, 0x0439, {24, 24, 8}, 0}, // SUBI.B #,AL
    {&M68K_OpSubiW_Aw, 0xFFFF, 0x0478, {20, 20, 8}, 0}, // SUBI.W #,AW
    {&M68K_OpSubiW_Al, 0xFFFF, 0x0479, {24, 24, 8}, 0}, // SUBI.W #,AL
    {&M68K_OpSubiL_Aw, 0xFFFF, 0x04B8, {32, 32, 8}, 0}, // SUBI.L #,AW
    {&M68K_OpSubiL_Al, 0xFFFF, 0x04B9, {36, 36, 8}, 0}, // SUBI.L #,AL
    {&M68K_OpIllegal, 0xFFFF, 0x04F8, {0, 0, 23}, 0}, // CHK2/CMP2 AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x04F9, {0, 0, 23}, 0}, // CHK2/CMP2 AL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x04FA, {0, 0, 23}, 0}, // CHK2/CMP2 PCDI (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x04FB, {0, 0, 23}, 0}, // CHK2/CMP2 PCIX (68020)
    {&M68K_OpAddi<M68K_SZ_B, M68K_EA_PI7>, 0xFFFF, 0x061F, {16, 16, 8}, 0}, // ADDI.B #,PI7
    {&M68K_OpAddi<M68K_SZ_B, M68K_EA_PD7>, 0xFFFF, 0x0627, {18, 18, 9}, 0}, // ADDI.B #,PD7
    {&M68K_OpAddi<M68K_SZ_B, M68K_EA_AW>, 0xFFFF, 0x0638, {20, 20, 8}, 0}, // ADDI.B #,AW
    {&M68K_OpAddi<M68K_SZ_B, M68K_EA_AL>, 0xFFFF, 0x0639, {24, 24, 8}, 0}, // ADDI.B #,AL
    {&M68K_OpAddi<M68K_SZ_W, M68K_EA_AW>, 0xFFFF, 0x0678, {20, 20, 8}, 0}, // ADDI.W #,AW
    {&M68K_OpAddi<M68K_SZ_W, M68K_EA_AL>, 0xFFFF, 0x0679, {24, 24, 8}, 0}, // ADDI.W #,AL
    {&M68K_OpAddi<M68K_SZ_L, M68K_EA_AW>, 0xFFFF, 0x06B8, {32, 32, 8}, 0}, // ADDI.L #,AW
    {&M68K_OpAddi<M68K_SZ_L, M68K_EA_AL>, 0xFFFF, 0x06B9, {36, 36, 8}, 0}, // ADDI.L #,AL
    {&M68K_OpIllegal, 0xFFFF, 0x06F8, {0, 0, 64}, 0}, // CALLM AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x06F9, {0, 0, 64}, 0}, // CALLM AL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x06FA, {0, 0, 64}, 0}, // CALLM PCDI (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x06FB, {0, 0, 64}, 0}, // CALLM PCIX (68020)
    {&M68K_OpBtstImm<M68K_EA_PI7>, 0xFFFF, 0x081F, {12, 12, 8}, 0}, // BTST #,PI7
    {&M68K_OpBtstImm<M68K_EA_PD7>, 0xFFFF, 0x0827, {14, 14, 9}, 0}, // BTST #,PD7
    {&M68K_OpBtstImm<M68K_EA_AW>, 0xFFFF, 0x0838, {16, 16, 8}, 0}, // BTST #,AW
    {&M68K_OpBtstImm<M68K_EA_AL>, 0xFFFF, 0x0839, {20, 20, 8}, 0}, // BTST #,AL
    {&M68K_OpBtstImm<M68K_EA_PCDI>, 0xFFFF, 0x083A, {16, 16, 9}, 0}, // BTST #,PCDI
    {&M68K_OpBtstImm<M68K_EA_PCIX>, 0xFFFF, 0x083B, {18, 18, 11}, 0}, // BTST #,PCIX
    {&M68K_OpBitImm<1, M68K_EA_PI7>, 0xFFFF, 0x085F, {16, 16, 8}, 0}, // BCHG #,PI7
    {&M68K_OpBitImm<1, M68K_EA_PD7>, 0xFFFF, 0x0867, {18, 18, 9}, 0}, // BCHG #,PD7
    {&M68K_OpBitImm<1, M68K_EA_AW>, 0xFFFF, 0x0878, {20, 20, 8}, 0}, // BCHG #,AW
    {&M68K_OpBitImm<1, M68K_EA_AL>, 0xFFFF, 0x0879, {24, 24, 8}, 0}, // BCHG #,AL
    {&M68K_OpBitImm<2, M68K_EA_PI7>, 0xFFFF, 0x089F, {16, 16, 8}, 0}, // BCLR #,PI7
    {&M68K_OpBitImm<2, M68K_EA_PD7>, 0xFFFF, 0x08A7, {18, 18, 9}, 0}, // BCLR #,PD7
    {&M68K_OpBitImm<2, M68K_EA_AW>, 0xFFFF, 0x08B8, {20, 20, 8}, 0}, // BCLR #,AW
    {&M68K_OpBitImm<2, M68K_EA_AL>, 0xFFFF, 0x08B9, {24, 24, 8}, 0}, // BCLR #,AL
    {&M68K_OpBitImm<3, M68K_EA_PI7>, 0xFFFF, 0x08DF, {16, 16, 8}, 0}, // BSET #,PI7
    {&M68K_OpBitImm<3, M68K_EA_PD7>, 0xFFFF, 0x08E7, {18, 18, 9}, 0}, // BSET #,PD7
    {&M68K_OpBitImm<3, M68K_EA_AW>, 0xFFFF, 0x08F8, {20, 20, 8}, 0}, // BSET #,AW
    {&M68K_OpBitImm<3, M68K_EA_AL>, 0xFFFF, 0x08F9, {24, 24, 8}, 0}, // BSET #,AL
    {&M68K_OpEori<M68K_SZ_B, M68K_EA_PI7>, 0xFFFF, 0x0A1F, {16, 16, 8}, 0}, // EORI.B #,PI7
    {&M68K_OpEori<M68K_SZ_B, M68K_EA_PD7>, 0xFFFF, 0x0A27, {18, 18, 9}, 0}, // EORI.B #,PD7
    {&M68K_OpEori<M68K_SZ_B, M68K_EA_AW>, 0xFFFF, 0x0A38, {20, 20, 8}, 0}, // EORI.B #,AW
    {&M68K_OpEori<M68K_SZ_B, M68K_EA_AL>, 0xFFFF, 0x0A39, {24, 24, 8}, 0}, // EORI.B #,AL
    {&M68K_OpEoriCcr, 0xFFFF, 0x0A3C, {20, 16, 12}, 0}, // EORI to CCR
    {&M68K_OpEori<M68K_SZ_W, M68K_EA_AW>, 0xFFFF, 0x0A78, {20, 20, 8}, 0}, // EORI.W #,AW
    {&M68K_OpEori<M68K_SZ_W, M68K_EA_AL>, 0xFFFF, 0x0A79, {24, 24, 8}, 0}, // EORI.W #,AL
    {&M68K_OpEoriSr, 0xFFFF, 0x0A7C, {20, 16, 12}, 0}, // EORI to SR
    {&M68K_OpEori<M68K_SZ_L, M68K_EA_AW>, 0xFFFF, 0x0AB8, {32, 32, 8}, 0}, // EORI.L #,AW
    {&M68K_OpEori<M68K_SZ_L, M68K_EA_AL>, 0xFFFF, 0x0AB9, {36, 36, 8}, 0}, // EORI.L #,AL
    {&M68K_OpIllegal, 0xFFFF, 0x0ADF, {0, 0, 16}, 0}, // CAS.B PI7 (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x0AE7, {0, 0, 16}, 0}, // CAS.B PD7 (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x0AF8, {0, 0, 16}, 0}, // CAS AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x0AF9, {0, 0, 16}, 0}, // CAS AL (68020)
    {&M68K_OpCmpi<M68K_SZ_B, M68K_EA_PI7>, 0xFFFF, 0x0C1F, {12, 12, 6}, 0}, // CMPI.B #,PI7
    {&M68K_OpCmpi<M68K_SZ_B, M68K_EA_PD7>, 0xFFFF, 0x0C27, {14, 14, 7}, 0}, // CMPI.B #,PD7
    {&M68K_OpCmpi<M68K_SZ_B, M68K_EA_AW>, 0xFFFF, 0x0C38, {16, 16, 6}, 0}, // CMPI.B #,AW
    {&M68K_OpCmpi<M68K_SZ_B, M68K_EA_AL>, 0xFFFF, 0x0C39, {20, 20, 6}, 0}, // CMPI.B #,AL
    {&M68K_OpIllegal, 0xFFFF, 0x0C3A, {0, 0, 7}, 0}, // CMPI PC-relative (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x0C3B, {0, 0, 7}, 0}, // CMPI PC-relative (68020)
    {&M68K_OpCmpi<M68K_SZ_W, M68K_EA_AW>, 0xFFFF, 0x0C78, {16, 16, 6}, 0}, // CMPI.W #,AW
    {&M68K_OpCmpi<M68K_SZ_W, M68K_EA_AL>, 0xFFFF, 0x0C79, {20, 20, 6}, 0}, // CMPI.W #,AL
    {&M68K_OpIllegal, 0xFFFF, 0x0C7A, {0, 0, 7}, 0}, // CMPI PC-relative (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x0C7B, {0, 0, 7}, 0}, // CMPI PC-relative (68020)
    {&M68K_OpCmpi<M68K_SZ_L, M68K_EA_AW>, 0xFFFF, 0x0CB8, {24, 24, 6}, 0}, // CMPI.L #,AW
    {&M68K_OpCmpi<M68K_SZ_L, M68K_EA_AL>, 0xFFFF, 0x0CB9, {28, 28, 6}, 0}, // CMPI.L #,AL
    {&M68K_OpIllegal, 0xFFFF, 0x0CBA, {0, 0, 7}, 0}, // CMPI PC-relative (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x0CBB, {0, 0, 7}, 0}, // CMPI PC-relative (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x0CF8, {0, 0, 16}, 0}, // CAS AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x0CF9, {0, 0, 16}, 0}, // CAS AL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x0CFC, {0, 0, 12}, 0}, // CAS2.W (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x0E1F, {0, 18, 9}, 0}, // MOVES.B PI7 (68010)
    {&M68K_OpIllegal, 0xFFFF, 0x0E27, {0, 18, 9}, 0}, // MOVES.B PD7 (68010)
    {&M68K_OpIllegal, 0xFFFF, 0x0E38, {0, 18, 9}, 0}, // MOVES AW (68010)
    {&M68K_OpIllegal, 0xFFFF, 0x0E39, {0, 18, 9}, 0}, // MOVES AL (68010)
    {&M68K_OpIllegal, 0xFFFF, 0x0E78, {0, 18, 9}, 0}, // MOVES AW (68010)
    {&M68K_OpIllegal, 0xFFFF, 0x0E79, {0, 18, 9}, 0}, // MOVES AL (68010)
    {&M68K_OpIllegal, 0xFFFF, 0x0EB8, {0, 18, 9}, 0}, // MOVES AW (68010)
    {&M68K_OpIllegal, 0xFFFF, 0x0EB9, {0, 18, 9}, 0}, // MOVES AL (68010)
    {&M68K_OpIllegal, 0xFFFF, 0x0EF8, {0, 0, 16}, 0}, // CAS AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x0EF9, {0, 0, 16}, 0}, // CAS AL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x0EFC, {0, 0, 12}, 0}, // CAS2.L (68020)
    {&M68K_OpMoveB_Pi7_Aw, 0xFFFF, 0x11DF, {16, 16, 9}, 0}, // MOVE.B PI7,AW
    {&M68K_OpMoveB_Pd7_Aw, 0xFFFF, 0x11E7, {18, 18, 10}, 0}, // MOVE.B PD7,AW
    {&M68K_OpMoveB_Aw_Aw, 0xFFFF, 0x11F8, {20, 20, 9}, 0}, // MOVE.B AW,AW
    {&M68K_OpMoveB_Al_Aw, 0xFFFF, 0x11F9, {24, 24, 9}, 0}, // MOVE.B AL,AW
    {&M68K_OpMoveB_Pcdi_Aw, 0xFFFF, 0x11FA, {20, 20, 10}, 0}, // MOVE.B PCDI,AW
    {&M68K_OpMoveB_Pcix_Aw, 0xFFFF, 0x11FB, {22, 22, 12}, 0}, // MOVE.B PCIX,AW
    {&M68K_OpMoveB_I_Aw, 0xFFFF, 0x11FC, {16, 16, 7}, 0}, // MOVE.B IMM,AW
    {&M68K_OpMoveB_Pi7_Al, 0xFFFF, 0x13DF, {20, 20, 10}, 0}, // MOVE.B PI7,AL
    {&M68K_OpMoveB_Pd7_Al, 0xFFFF, 0x13E7, {22, 22, 11}, 0}, // MOVE.B PD7,AL
    {&M68K_OpMoveB_Aw_Al, 0xFFFF, 0x13F8, {24, 24, 10}, 0}, // MOVE.B AW,AL
    {&M68K_OpMoveB_Al_Al, 0xFFFF, 0x13F9, {28, 28, 10}, 0}, // MOVE.B AL,AL
    {&M68K_OpMoveB_Pcdi_Al, 0xFFFF, 0x13FA, {24, 24, 11}, 0}, // MOVE.B PCDI,AL
    {&M68K_OpMoveB_Pcix_Al, 0xFFFF, 0x13FB, {26, 26, 13}, 0}, // MOVE.B PCIX,AL
    {&M68K_OpMoveB_I_Al, 0xFFFF, 0x13FC, {20, 20, 8}, 0}, // MOVE.B IMM,AL
    {&M68K_OpMoveB_Pi7_Pi7, 0xFFFF, 0x1EDF, {12, 12, 10}, 0}, // MOVE.B PI7,PI7
    {&M68K_OpMoveB_Pd7_Pi7, 0xFFFF, 0x1EE7, {14, 14, 11}, 0}, // MOVE.B PD7,PI7
    {&M68K_OpMoveB_Aw_Pi7, 0xFFFF, 0x1EF8, {16, 16, 10}, 0}, // MOVE.B AW,PI7
    {&M68K_OpMoveB_Al_Pi7, 0xFFFF, 0x1EF9, {20, 20, 10}, 0}, // MOVE.B AL,PI7
    {&M68K_OpMoveB_Pcdi_Pi7, 0xFFFF, 0x1EFA, {16, 16, 11}, 0}, // MOVE.B PCDI,PI7
    {&M68K_OpMoveB_Pcix_Pi7, 0xFFFF, 0x1EFB, {18, 18, 13}, 0}, // MOVE.B PCIX,PI7
    {&M68K_OpMoveB_I_Pi7, 0xFFFF, 0x1EFC, {12, 12, 8}, 0}, // MOVE.B IMM,PI7
    {&M68K_OpMoveB_Pi7_Pd7, 0xFFFF, 0x1F1F, {12, 12, 9}, 0}, // MOVE.B PI7,PD7
    {&M68K_OpMoveB_Pd7_Pd7, 0xFFFF, 0x1F27, {14, 14, 10}, 0}, // MOVE.B PD7,PD7
    {&M68K_OpMoveB_Aw_Pd7, 0xFFFF, 0x1F38, {16, 16, 9}, 0}, // MOVE.B AW,PD7
    {&M68K_OpMoveB_Al_Pd7, 0xFFFF, 0x1F39, {20, 20, 9}, 0}, // MOVE.B AL,PD7
    {&M68K_OpMoveB_Pcdi_Pd7, 0xFFFF, 0x1F3A, {16, 16, 10}, 0}, // MOVE.B PCDI,PD7
    {&M68K_OpMoveB_Pcix_Pd7, 0xFFFF, 0x1F3B, {18, 18, 12}, 0}, // MOVE.B PCIX,PD7
    {&M68K_OpMoveB_I_Pd7, 0xFFFF, 0x1F3C, {12, 12, 7}, 0}, // MOVE.B IMM,PD7
    {&M68K_OpMoveL_Aw_Aw, 0xFFFF, 0x21F8, {28, 28, 9}, 0}, // MOVE.L AW,AW
    {&M68K_OpMoveL_Al_Aw, 0xFFFF, 0x21F9, {32, 32, 9}, 0}, // MOVE.L AL,AW
    {&M68K_OpMoveL_Pcdi_Aw, 0xFFFF, 0x21FA, {28, 28, 10}, 0}, // MOVE.L PCDI,AW
    {&M68K_OpMoveL_Pcix_Aw, 0xFFFF, 0x21FB, {30, 30, 12}, 0}, // MOVE.L PCIX,AW
    {&M68K_OpMoveL_I_Aw, 0xFFFF, 0x21FC, {24, 24, 9}, 0}, // MOVE.L IMM,AW
    {&M68K_OpMoveL_Aw_Al, 0xFFFF, 0x23F8, {32, 32, 10}, 0}, // MOVE.L AW,AL
    {&M68K_OpMoveL_Al_Al, 0xFFFF, 0x23F9, {36, 36, 10}, 0}, // MOVE.L AL,AL
    {&M68K_OpMoveL_Pcdi_Al, 0xFFFF, 0x23FA, {32, 32, 11}, 0}, // MOVE.L PCDI,AL
    {&M68K_OpMoveL_Pcix_Al, 0xFFFF, 0x23FB, {34, 34, 13}, 0}, // MOVE.L PCIX,AL
    {&M68K_OpMoveL_I_Al, 0xFFFF, 0x23FC, {28, 28, 10}, 0}, // MOVE.L IMM,AL
    {&M68K_OpMoveW_Aw_Aw, 0xFFFF, 0x31F8, {20, 20, 9}, 0}, // MOVE.W AW,AW
    {&M68K_OpMoveW_Al_Aw, 0xFFFF, 0x31F9, {24, 24, 9}, 0}, // MOVE.W AL,AW
    {&M68K_OpMoveW_Pcdi_Aw, 0xFFFF, 0x31FA, {20, 20, 10}, 0}, // MOVE.W PCDI,AW
    {&M68K_OpMoveW_Pcix_Aw, 0xFFFF, 0x31FB, {22, 22, 12}, 0}, // MOVE.W PCIX,AW
    {&M68K_OpMoveW_I_Aw, 0xFFFF, 0x31FC, {16, 16, 7}, 0}, // MOVE.W IMM,AW
    {&M68K_OpMoveW_Aw_Al, 0xFFFF, 0x33F8, {24, 24, 10}, 0}, // MOVE.W AW,AL
    {&M68K_OpMoveW_Al_Al, 0xFFFF, 0x33F9, {28, 28, 10}, 0}, // MOVE.W AL,AL
    {&M68K_OpMoveW_Pcdi_Al, 0xFFFF, 0x33FA, {24, 24, 11}, 0}, // MOVE.W PCDI,AL
    {&M68K_OpMoveW_Pcix_Al, 0xFFFF, 0x33FB, {26, 26, 13}, 0}, // MOVE.W PCIX,AL
    {&M68K_OpMoveW_I_Al, 0xFFFF, 0x33FC, {20, 20, 8}, 0}, // MOVE.W IMM,AL
    {&M68K_OpNegxB_Pi7, 0xFFFF, 0x401F, {12, 12, 8}, 0}, // NEGX.B PI7
    {&M68K_OpNegxB_Pd7, 0xFFFF, 0x4027, {14, 14, 9}, 0}, // NEGX.B PD7
    {&M68K_OpNegxB_Aw, 0xFFFF, 0x4038, {16, 16, 8}, 0}, // NEGX.B AW
    {&M68K_OpNegxB_Al, 0xFFFF, 0x4039, {20, 20, 8}, 0}, // NEGX.B AL
    {&M68K_OpNegxW_Aw, 0xFFFF, 0x4078, {16, 16, 8}, 0}, // NEGX.W AW
    {&M68K_OpNegxW_Al, 0xFFFF, 0x4079, {20, 20, 8}, 0}, // NEGX.W AL
    {&M68K_OpNegxL_Aw, 0xFFFF, 0x40B8, {24, 24, 8}, 0}, // NEGX.L AW
    {&M68K_OpNegxL_Al, 0xFFFF, 0x40B9, {28, 28, 8}, 0}, // NEGX.L AL
    {&M68K_OpMoveFromSr_Aw, 0xFFFF, 0x40F8, {16, 16, 12}, 0}, // MOVE SR,AW
    {&M68K_OpMoveFromSr_Al, 0xFFFF, 0x40F9, {20, 20, 12}, 0}, // MOVE SR,AL
    {&M68K_OpClr<M68K_SZ_B, M68K_EA_PI7>, 0xFFFF, 0x421F, {12, 8, 8}, 0}, // CLR.B PI7
    {&M68K_OpClr<M68K_SZ_B, M68K_EA_PD7>, 0xFFFF, 0x4227, {14, 10, 9}, 0}, // CLR.B PD7
    {&M68K_OpClr<M68K_SZ_B, M68K_EA_AW>, 0xFFFF, 0x4238, {16, 12, 8}, 0}, // CLR.B AW
    {&M68K_OpClr<M68K_SZ_B, M68K_EA_AL>, 0xFFFF, 0x4239, {20, 14, 8}, 0}, // CLR.B AL
    {&M68K_OpClr<M68K_SZ_W, M68K_EA_AW>, 0xFFFF, 0x4278, {16, 12, 8}, 0}, // CLR.W AW
    {&M68K_OpClr<M68K_SZ_W, M68K_EA_AL>, 0xFFFF, 0x4279, {20, 14, 8}, 0}, // CLR.W AL
    {&M68K_OpClr<M68K_SZ_L, M68K_EA_AW>, 0xFFFF, 0x42B8, {24, 16, 8}, 0}, // CLR.L AW
    {&M68K_OpClr<M68K_SZ_L, M68K_EA_AL>, 0xFFFF, 0x42B9, {28, 20, 8}, 0}, // CLR.L AL
    {&M68K_OpIllegal, 0xFFFF, 0x42F8, {0, 4, 4}, 0}, // MOVE CCR,AW (68010)
    {&M68K_OpIllegal, 0xFFFF, 0x42F9, {0, 4, 4}, 0}, // MOVE CCR,AL (68010)
    {&M68K_OpNegB_Pi7, 0xFFFF, 0x441F, {12, 12, 8}, 0}, // NEG.B PI7
    {&M68K_OpNegB_Pd7, 0xFFFF, 0x4427, {14, 14, 9}, 0}, // NEG.B PD7
    {&M68K_OpNegB_Aw, 0xFFFF, 0x4438, {16, 16, 8}, 0}, // NEG.B AW
    {&M68K_OpNegB_Al, 0xFFFF, 0x4439, {20, 20, 8}, 0}, // NEG.B AL
    {&M68K_OpNegW_Aw, 0xFFFF, 0x4478, {16, 16, 8}, 0}, // NEG.W AW
    {&M68K_OpNegW_Al, 0xFFFF, 0x4479, {20, 20, 8}, 0}, // NEG.W AL
    {&M68K_OpNegL_Aw, 0xFFFF, 0x44B8, {24, 24, 8}, 0}, // NEG.L AW
    {&M68K_OpNegL_Al, 0xFFFF, 0x44B9, {28, 28, 8}, 0}, // NEG.L AL
    {&M68K_OpMoveToCcr_Aw, 0xFFFF, 0x44F8, {20, 20, 8}, 0}, // MOVE AW,CCR
    {&M68K_OpMoveToCcr_Al, 0xFFFF, 0x44F9, {24, 24, 8}, 0}, // MOVE AL,CCR
    {&M68K_OpMoveToCcr_Pcdi, 0xFFFF, 0x44FA, {20, 20, 9}, 0}, // MOVE PCDI,CCR
    {&M68K_OpMoveToCcr_Pcix, 0xFFFF, 0x44FB, {22, 22, 11}, 0}, // MOVE PCIX,CCR
    {&M68K_OpMoveToCcr_I, 0xFFFF, 0x44FC, {16, 16, 6}, 0}, // MOVE IMM,CCR
    {&M68K_OpNotB_Pi7, 0xFFFF, 0x461F, {12, 12, 8}, 0}, // NOT.B PI7
    {&M68K_OpNotB_Pd7, 0xFFFF, 0x4627, {14, 14, 9}, 0}, // NOT.B PD7
    {&M68K_OpNotB_Aw, 0xFFFF, 0x4638, {16, 16, 8}, 0}, // NOT.B AW
    {&M68K_OpNotB_Al, 0xFFFF, 0x4639, {20, 20, 8}, 0}, // NOT.B AL
    {&M68K_OpNotW_Aw, 0xFFFF, 0x4678, {16, 16, 8}, 0}, // NOT.W AW
    {&M68K_OpNotW_Al, 0xFFFF, 0x4679, {20, 20, 8}, 0}, // NOT.W AL
    {&M68K_OpNotL_Aw, 0xFFFF, 0x46B8, {24, 24, 8}, 0}, // NOT.L AW
    {&M68K_OpNotL_Al, 0xFFFF, 0x46B9, {28, 28, 8}, 0}, // NOT.L AL
    {&M68K_OpMoveToSr_Aw, 0xFFFF, 0x46F8, {20, 20, 12}, 0}, // MOVE AW,SR
    {&M68K_OpMoveToSr_Al, 0xFFFF, 0x46F9, {24, 24, 12}, 0}, // MOVE AL,SR
    {&M68K_OpMoveToSr_Pcdi, 0xFFFF, 0x46FA, {20, 20, 13}, 0}, // MOVE PCDI,SR
    {&M68K_OpMoveToSr_Pcix, 0xFFFF, 0x46FB, {22, 22, 15}, 0}, // MOVE PCIX,SR
    {&M68K_OpMoveToSr_I, 0xFFFF, 0x46FC, {16, 16, 10}, 0}, // MOVE IMM,SR
    {&M68K_OpIllegal, 0xFFFF, 0x480F, {0, 0, 6}, 0}, // LINK.L A7 (68020)
    {&M68K_OpNbcd_Pi7, 0xFFFF, 0x481F, {12, 12, 10}, 0}, // NBCD PI7
    {&M68K_OpNbcd_Pd7, 0xFFFF, 0x4827, {14, 14, 11}, 0}, // NBCD PD7
    {&M68K_OpNbcd_Aw, 0xFFFF, 0x4838, {16, 16, 10}, 0}, // NBCD AW
    {&M68K_OpNbcd_Al, 0xFFFF, 0x4839, {20, 20, 10}, 0}, // NBCD AL
    {&M68K_OpPea_Aw, 0xFFFF, 0x4878, {16, 16, 5}, 0}, // PEA AW
    {&M68K_OpPea_Al, 0xFFFF, 0x4879, {20, 20, 5}, 0}, // PEA AL
    {&M68K_OpPea_Pcdi, 0xFFFF, 0x487A, {16, 16, 6}, 0}, // PEA PCDI
    {&M68K_OpPea_Pcix, 0xFFFF, 0x487B, {20, 20, 8}, 0}, // PEA PCIX
    {&M68K_OpMovemToMemW_Aw, 0xFFFF, 0x48B8, {16, 16, 8}, 0}, // MOVEM ToMemW AW
    {&M68K_OpMovemToMemW_Al, 0xFFFF, 0x48B9, {20, 20, 8}, 0}, // MOVEM ToMemW AL
    {&M68K_OpMovemToMemL_Aw, 0xFFFF, 0x48F8, {20, 20, 8}, 0}, // MOVEM ToMemL AW
    {&M68K_OpMovemToMemL_Al, 0xFFFF, 0x48F9, {24, 24, 8}, 0}, // MOVEM ToMemL AL
    {&M68K_OpTstB_Pi7, 0xFFFF, 0x4A1F, {8, 8, 6}, 0}, // TST.B PI7
    {&M68K_OpTstB_Pd7, 0xFFFF, 0x4A27, {10, 10, 7}, 0}, // TST.B PD7
    {&M68K_OpTstB_Aw, 0xFFFF, 0x4A38, {12, 12, 6}, 0}, // TST.B AW
    {&M68K_OpTstB_Al, 0xFFFF, 0x4A39, {16, 16, 6}, 0}, // TST.B AL
    {&M68K_OpIllegal, 0xFFFF, 0x4A3A, {0, 0, 7}, 0}, // TST PC-relative or immediate (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x4A3B, {0, 0, 7}, 0}, // TST PC-relative or immediate (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x4A3C, {0, 0, 7}, 0}, // TST PC-relative or immediate (68020)
    {&M68K_OpTstW_Aw, 0xFFFF, 0x4A78, {12, 12, 6}, 0}, // TST.W AW
    {&M68K_OpTstW_Al, 0xFFFF, 0x4A79, {16, 16, 6}, 0}, // TST.W AL
    {&M68K_OpIllegal, 0xFFFF, 0x4A7A, {0, 0, 7}, 0}, // TST PC-relative or immediate (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x4A7B, {0, 0, 7}, 0}, // TST PC-relative or immediate (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x4A7C, {0, 0, 7}, 0}, // TST PC-relative or immediate (68020)
    {&M68K_OpTstL_Aw, 0xFFFF, 0x4AB8, {16, 16, 6}, 0}, // TST.L AW
    {&M68K_OpTstL_Al, 0xFFFF, 0x4AB9, {20, 20, 6}, 0}, // TST.L AL
    {&M68K_OpIllegal, 0xFFFF, 0x4ABA, {0, 0, 7}, 0}, // TST PC-relative or immediate (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x4ABB, {0, 0, 7}, 0}, // TST PC-relative or immediate (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x4ABC, {0, 0, 7}, 0}, // TST PC-relative or immediate (68020)
    {&M68K_OpTas_Pi7, 0xFFFF, 0x4ADF, {18, 18, 16}, 0}, // TAS PI7
    {&M68K_OpTas_Pd7, 0xFFFF, 0x4AE7, {20, 20, 17}, 0}, // TAS PD7
    {&M68K_OpTas_Aw, 0xFFFF, 0x4AF8, {22, 22, 16}, 0}, // TAS AW
    {&M68K_OpTas_Al, 0xFFFF, 0x4AF9, {26, 26, 16}, 0}, // TAS AL
    {&M68K_OpIllegal, 0xFFFF, 0x4AFC, {4, 4, 4}, 0}, // ILLEGAL
    {&M68K_OpIllegal, 0xFFFF, 0x4C38, {0, 0, 43}, 0}, // MULS.L/MULU.L AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x4C39, {0, 0, 43}, 0}, // MULS.L/MULU.L AL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x4C3A, {0, 0, 43}, 0}, // MULS.L/MULU.L PCDI (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x4C3B, {0, 0, 43}, 0}, // MULS.L/MULU.L PCIX (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x4C3C, {0, 0, 43}, 0}, // MULS.L/MULU.L IMM (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x4C78, {0, 0, 84}, 0}, // DIVS.L/DIVU.L AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x4C79, {0, 0, 84}, 0}, // DIVS.L/DIVU.L AL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x4C7A, {0, 0, 84}, 0}, // DIVS.L/DIVU.L PCDI (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x4C7B, {0, 0, 84}, 0}, // DIVS.L/DIVU.L PCIX (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x4C7C, {0, 0, 84}, 0}, // DIVS.L/DIVU.L IMM (68020)
    {&M68K_OpMovemToRegW_Aw, 0xFFFF, 0x4CB8, {20, 20, 12}, 0}, // MOVEM ToRegW AW
    {&M68K_OpMovemToRegW_Al, 0xFFFF, 0x4CB9, {24, 24, 12}, 0}, // MOVEM ToRegW AL
    {&M68K_OpMovemToRegW_Pcdi, 0xFFFF, 0x4CBA, {16, 16, 9}, 0}, // MOVEM ToRegW PCDI
    {&M68K_OpMovemToRegW_Pcix, 0xFFFF, 0x4CBB, {18, 18, 11}, 0}, // MOVEM ToRegW PCIX
    {&M68K_OpMovemToRegL_Aw, 0xFFFF, 0x4CF8, {24, 24, 12}, 0}, // MOVEM ToRegL AW
    {&M68K_OpMovemToRegL_Al, 0xFFFF, 0x4CF9, {28, 28, 12}, 0}, // MOVEM ToRegL AL
    {&M68K_OpMovemToRegL_Pcdi, 0xFFFF, 0x4CFA, {20, 20, 9}, 0}, // MOVEM ToRegL PCDI
    {&M68K_OpMovemToRegL_Pcix, 0xFFFF, 0x4CFB, {22, 22, 11}, 0}, // MOVEM ToRegL PCIX
    {&M68K_OpLinkA7, 0xFFFF, 0x4E57, {16, 16, 5}, 0}, // LINK A7,#
    {&M68K_OpUnlk_A7, 0xFFFF, 0x4E5F, {12, 12, 6}, 0}, // UNLK A7
    {&M68K_OpReset, 0xFFFF, 0x4E70, {0, 0, 0}, 0}, // RESET
    {&M68K_OpNop, 0xFFFF, 0x4E71, {4, 4, 2}, 0}, // NOP
    {&M68K_OpStop, 0xFFFF, 0x4E72, {4, 4, 8}, 0}, // STOP
    {&M68K_OpRte, 0xFFFF, 0x4E73, {20, 24, 20}, 0}, // RTE
    {&M68K_OpIllegal, 0xFFFF, 0x4E74, {0, 16, 10}, 0}, // RTD (68010)
    {&M68K_OpRts, 0xFFFF, 0x4E75, {16, 16, 10}, 0}, // RTS
    {&M68K_OpTrapv, 0xFFFF, 0x4E76, {4, 4, 4}, 0}, // TRAPV
    {&M68K_OpRtr, 0xFFFF, 0x4E77, {20, 20, 14}, 0}, // RTR
    {&M68K_OpIllegal, 0xFFFF, 0x4E7A, {0, 12, 6}, 0}, // MOVEC Rc,Rn (68010)
    {&M68K_OpIllegal, 0xFFFF, 0x4E7B, {0, 10, 12}, 0}, // MOVEC Rn,Rc (68010)
    {&M68K_OpJsr<M68K_EA_AW>, 0xFFFF, 0x4EB8, {18, 18, 4}, 0}, // JSR AW
    {&M68K_OpJsr<M68K_EA_AL>, 0xFFFF, 0x4EB9, {20, 20, 4}, 0}, // JSR AL
    {&M68K_OpJsr<M68K_EA_PCDI>, 0xFFFF, 0x4EBA, {18, 18, 5}, 0}, // JSR PCDI
    {&M68K_OpJsr<M68K_EA_PCIX>, 0xFFFF, 0x4EBB, {22, 22, 7}, 0}, // JSR PCIX
    {&M68K_OpJmp<M68K_EA_AW>, 0xFFFF, 0x4EF8, {10, 10, 4}, 0}, // JMP AW
    {&M68K_OpJmp<M68K_EA_AL>, 0xFFFF, 0x4EF9, {12, 12, 4}, 0}, // JMP AL
    {&M68K_OpJmp<M68K_EA_PCDI>, 0xFFFF, 0x4EFA, {10, 10, 5}, 0}, // JMP PCDI
    {&M68K_OpJmp<M68K_EA_PCIX>, 0xFFFF, 0x4EFB, {14, 14, 7}, 0}, // JMP PCIX
    {&M68K_OpSt_Pi7, 0xFFFF, 0x50DF, {12, 12, 10}, 0}, // ST PI7
    {&M68K_OpSt_Pd7, 0xFFFF, 0x50E7, {14, 14, 11}, 0}, // ST PD7
    {&M68K_OpSt_Aw, 0xFFFF, 0x50F8, {16, 16, 10}, 0}, // ST AW
    {&M68K_OpSt_Al, 0xFFFF, 0x50F9, {20, 20, 10}, 0}, // ST AL
    {&M68K_OpIllegal, 0xFFFF, 0x50FA, {0, 0, 4}, 0}, // TRAPT (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x50FB, {0, 0, 4}, 0}, // TRAPT (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x50FC, {0, 0, 4}, 0}, // TRAPT (68020)
    {&M68K_OpSf_Pi7, 0xFFFF, 0x51DF, {12, 12, 10}, 0}, // SF PI7
    {&M68K_OpSf_Pd7, 0xFFFF, 0x51E7, {14, 14, 11}, 0}, // SF PD7
    {&M68K_OpSf_Aw, 0xFFFF, 0x51F8, {16, 16, 10}, 0}, // SF AW
    {&M68K_OpSf_Al, 0xFFFF, 0x51F9, {20, 20, 10}, 0}, // SF AL
    {&M68K_OpIllegal, 0xFFFF, 0x51FA, {0, 0, 4}, 0}, // TRAPF (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x51FB, {0, 0, 4}, 0}, // TRAPF (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x51FC, {0, 0, 4}, 0}, // TRAPF (68020)
    {&M68K_OpShi_Pi7, 0xFFFF, 0x52DF, {12, 12, 10}, 0}, // SHI PI7
    {&M68K_OpShi_Pd7, 0xFFFF, 0x52E7, {14, 14, 11}, 0}, // SHI PD7
    {&M68K_OpShi_Aw, 0xFFFF, 0x52F8, {16, 16, 10}, 0}, // SHI AW
    {&M68K_OpShi_Al, 0xFFFF, 0x52F9, {20, 20, 10}, 0}, // SHI AL
    {&M68K_OpIllegal, 0xFFFF, 0x52FA, {0, 0, 4}, 0}, // TRAPHI (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x52FB, {0, 0, 4}, 0}, // TRAPHI (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x52FC, {0, 0, 4}, 0}, // TRAPHI (68020)
    {&M68K_OpSls_Pi7, 0xFFFF, 0x53DF, {12, 12, 10}, 0}, // SLS PI7
    {&M68K_OpSls_Pd7, 0xFFFF, 0x53E7, {14, 14, 11}, 0}, // SLS PD7
    {&M68K_OpSls_Aw, 0xFFFF, 0x53F8, {16, 16, 10}, 0}, // SLS AW
    {&M68K_OpSls_Al, 0xFFFF, 0x53F9, {20, 20, 10}, 0}, // SLS AL
    {&M68K_OpIllegal, 0xFFFF, 0x53FA, {0, 0, 4}, 0}, // TRAPLS (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x53FB, {0, 0, 4}, 0}, // TRAPLS (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x53FC, {0, 0, 4}, 0}, // TRAPLS (68020)
    {&M68K_OpShs_Pi7, 0xFFFF, 0x54DF, {12, 12, 10}, 0}, // SHS PI7
    {&M68K_OpShs_Pd7, 0xFFFF, 0x54E7, {14, 14, 11}, 0}, // SHS PD7
    {&M68K_OpShs_Aw, 0xFFFF, 0x54F8, {16, 16, 10}, 0}, // SHS AW
    {&M68K_OpShs_Al, 0xFFFF, 0x54F9, {20, 20, 10}, 0}, // SHS AL
    {&M68K_OpIllegal, 0xFFFF, 0x54FA, {0, 0, 4}, 0}, // TRAPHS (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x54FB, {0, 0, 4}, 0}, // TRAPHS (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x54FC, {0, 0, 4}, 0}, // TRAPHS (68020)
    {&M68K_OpSlo_Pi7, 0xFFFF, 0x55DF, {12, 12, 10}, 0}, // SLO PI7
    {&M68K_OpSlo_Pd7, 0xFFFF, 0x55E7, {14, 14, 11}, 0}, // SLO PD7
    {&M68K_OpSlo_Aw, 0xFFFF, 0x55F8, {16, 16, 10}, 0}, // SLO AW
    {&M68K_OpSlo_Al, 0xFFFF, 0x55F9, {20, 20, 10}, 0}, // SLO AL
    {&M68K_OpIllegal, 0xFFFF, 0x55FA, {0, 0, 4}, 0}, // TRAPLO (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x55FB, {0, 0, 4}, 0}, // TRAPLO (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x55FC, {0, 0, 4}, 0}, // TRAPLO (68020)
    {&M68K_OpSne_Pi7, 0xFFFF, 0x56DF, {12, 12, 10}, 0}, // SNE PI7
    {&M68K_OpSne_Pd7, 0xFFFF, 0x56E7, {14, 14, 11}, 0}, // SNE PD7
    {&M68K_OpSne_Aw, 0xFFFF, 0x56F8, {16, 16, 10}, 0}, // SNE AW
    {&M68K_OpSne_Al, 0xFFFF, 0x56F9, {20, 20, 10}, 0}, // SNE AL
    {&M68K_OpIllegal, 0xFFFF, 0x56FA, {0, 0, 4}, 0}, // TRAPNE (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x56FB, {0, 0, 4}, 0}, // TRAPNE (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x56FC, {0, 0, 4}, 0}, // TRAPNE (68020)
    {&M68K_OpSeq_Pi7, 0xFFFF, 0x57DF, {12, 12, 10}, 0}, // SEQ PI7
    {&M68K_OpSeq_Pd7, 0xFFFF, 0x57E7, {14, 14, 11}, 0}, // SEQ PD7
    {&M68K_OpSeq_Aw, 0xFFFF, 0x57F8, {16, 16, 10}, 0}, // SEQ AW
    {&M68K_OpSeq_Al, 0xFFFF, 0x57F9, {20, 20, 10}, 0}, // SEQ AL
    {&M68K_OpIllegal, 0xFFFF, 0x57FA, {0, 0, 4}, 0}, // TRAPEQ (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x57FB, {0, 0, 4}, 0}, // TRAPEQ (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x57FC, {0, 0, 4}, 0}, // TRAPEQ (68020)
    {&M68K_OpSvc_Pi7, 0xFFFF, 0x58DF, {12, 12, 10}, 0}, // SVC PI7
    {&M68K_OpSvc_Pd7, 0xFFFF, 0x58E7, {14, 14, 11}, 0}, // SVC PD7
    {&M68K_OpSvc_Aw, 0xFFFF, 0x58F8, {16, 16, 10}, 0}, // SVC AW
    {&M68K_OpSvc_Al, 0xFFFF, 0x58F9, {20, 20, 10}, 0}, // SVC AL
    {&M68K_OpIllegal, 0xFFFF, 0x58FA, {0, 0, 4}, 0}, // TRAPVC (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x58FB, {0, 0, 4}, 0}, // TRAPVC (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x58FC, {0, 0, 4}, 0}, // TRAPVC (68020)
    {&M68K_OpSvs_Pi7, 0xFFFF, 0x59DF, {12, 12, 10}, 0}, // SVS PI7
    {&M68K_OpSvs_Pd7, 0xFFFF, 0x59E7, {14, 14, 11}, 0}, // SVS PD7
    {&M68K_OpSvs_Aw, 0xFFFF, 0x59F8, {16, 16, 10}, 0}, // SVS AW
    {&M68K_OpSvs_Al, 0xFFFF, 0x59F9, {20, 20, 10}, 0}, // SVS AL
    {&M68K_OpIllegal, 0xFFFF, 0x59FA, {0, 0, 4}, 0}, // TRAPVS (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x59FB, {0, 0, 4}, 0}, // TRAPVS (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x59FC, {0, 0, 4}, 0}, // TRAPVS (68020)
    {&M68K_OpSpl_Pi7, 0xFFFF, 0x5ADF, {12, 12, 10}, 0}, // SPL PI7
    {&M68K_OpSpl_Pd7, 0xFFFF, 0x5AE7, {14, 14, 11}, 0}, // SPL PD7
    {&M68K_OpSpl_Aw, 0xFFFF, 0x5AF8, {16, 16, 10}, 0}, // SPL AW
    {&M68K_OpSpl_Al, 0xFFFF, 0x5AF9, {20, 20, 10}, 0}, // SPL AL
    {&M68K_OpIllegal, 0xFFFF, 0x5AFA, {0, 0, 4}, 0}, // TRAPPL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x5AFB, {0, 0, 4}, 0}, // TRAPPL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x5AFC, {0, 0, 4}, 0}, // TRAPPL (68020)
    {&M68K_OpSmi_Pi7, 0xFFFF, 0x5BDF, {12, 12, 10}, 0}, // SMI PI7
    {&M68K_OpSmi_Pd7, 0xFFFF, 0x5BE7, {14, 14, 11}, 0}, // SMI PD7
    {&M68K_OpSmi_Aw, 0xFFFF, 0x5BF8, {16, 16, 10}, 0}, // SMI AW
    {&M68K_OpSmi_Al, 0xFFFF, 0x5BF9, {20, 20, 10}, 0}, // SMI AL
    {&M68K_OpIllegal, 0xFFFF, 0x5BFA, {0, 0, 4}, 0}, // TRAPMI (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x5BFB, {0, 0, 4}, 0}, // TRAPMI (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x5BFC, {0, 0, 4}, 0}, // TRAPMI (68020)
    {&M68K_OpSge_Pi7, 0xFFFF, 0x5CDF, {12, 12, 10}, 0}, // SGE PI7
    {&M68K_OpSge_Pd7, 0xFFFF, 0x5CE7, {14, 14, 11}, 0}, // SGE PD7
    {&M68K_OpSge_Aw, 0xFFFF, 0x5CF8, {16, 16, 10}, 0}, // SGE AW
    {&M68K_OpSge_Al, 0xFFFF, 0x5CF9, {20, 20, 10}, 0}, // SGE AL
    {&M68K_OpIllegal, 0xFFFF, 0x5CFA, {0, 0, 4}, 0}, // TRAPGE (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x5CFB, {0, 0, 4}, 0}, // TRAPGE (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x5CFC, {0, 0, 4}, 0}, // TRAPGE (68020)
    {&M68K_OpSlt_Pi7, 0xFFFF, 0x5DDF, {12, 12, 10}, 0}, // SLT PI7
    {&M68K_OpSlt_Pd7, 0xFFFF, 0x5DE7, {14, 14, 11}, 0}, // SLT PD7
    {&M68K_OpSlt_Aw, 0xFFFF, 0x5DF8, {16, 16, 10}, 0}, // SLT AW
    {&M68K_OpSlt_Al, 0xFFFF, 0x5DF9, {20, 20, 10}, 0}, // SLT AL
    {&M68K_OpIllegal, 0xFFFF, 0x5DFA, {0, 0, 4}, 0}, // TRAPLT (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x5DFB, {0, 0, 4}, 0}, // TRAPLT (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x5DFC, {0, 0, 4}, 0}, // TRAPLT (68020)
    {&M68K_OpSgt_Pi7, 0xFFFF, 0x5EDF, {12, 12, 10}, 0}, // SGT PI7
    {&M68K_OpSgt_Pd7, 0xFFFF, 0x5EE7, {14, 14, 11}, 0}, // SGT PD7
    {&M68K_OpSgt_Aw, 0xFFFF, 0x5EF8, {16, 16, 10}, 0}, // SGT AW
    {&M68K_OpSgt_Al, 0xFFFF, 0x5EF9, {20, 20, 10}, 0}, // SGT AL
    {&M68K_OpIllegal, 0xFFFF, 0x5EFA, {0, 0, 4}, 0}, // TRAPGT (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x5EFB, {0, 0, 4}, 0}, // TRAPGT (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x5EFC, {0, 0, 4}, 0}, // TRAPGT (68020)
    {&M68K_OpSle_Pi7, 0xFFFF, 0x5FDF, {12, 12, 10}, 0}, // SLE PI7
    {&M68K_OpSle_Pd7, 0xFFFF, 0x5FE7, {14, 14, 11}, 0}, // SLE PD7
    {&M68K_OpSle_Aw, 0xFFFF, 0x5FF8, {16, 16, 10}, 0}, // SLE AW
    {&M68K_OpSle_Al, 0xFFFF, 0x5FF9, {20, 20, 10}, 0}, // SLE AL
    {&M68K_OpIllegal, 0xFFFF, 0x5FFA, {0, 0, 4}, 0}, // TRAPLE (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x5FFB, {0, 0, 4}, 0}, // TRAPLE (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x5FFC, {0, 0, 4}, 0}, // TRAPLE (68020)
    {&M68K_OpBraW, 0xFFFF, 0x6000, {10, 10, 10}, 0}, // BRA.W
    {&M68K_OpBranchFF<0>, 0xFFFF, 0x60FF, {10, 10, 6}, 0}, // BRA.B -1 (68000, 68010); BRA.L (68020)
    {&M68K_OpBsrW, 0xFFFF, 0x6100, {18, 18, 7}, 0}, // BSR.W
    {&M68K_OpBranchFF<1>, 0xFFFF, 0x61FF, {18, 18, 6}, 0}, // BSR.B -1 (68000, 68010); BSR.L (68020)
    {&M68K_OpBccW<2>, 0xFFFF, 0x6200, {10, 10, 6}, 0}, // BHI.W
    {&M68K_OpBranchFF<2>, 0xFFFF, 0x62FF, {10, 8, 6}, 0}, // BHI.B -1 (68000, 68010); BHI.L (68020)
    {&M68K_OpBccW<3>, 0xFFFF, 0x6300, {10, 10, 6}, 0}, // BLS.W
    {&M68K_OpBranchFF<3>, 0xFFFF, 0x63FF, {10, 8, 6}, 0}, // BLS.B -1 (68000, 68010); BLS.L (68020)
    {&M68K_OpBccW<4>, 0xFFFF, 0x6400, {10, 10, 6}, 0}, // BHS.W
    {&M68K_OpBranchFF<4>, 0xFFFF, 0x64FF, {10, 8, 6}, 0}, // BHS.B -1 (68000, 68010); BHS.L (68020)
    {&M68K_OpBccW<5>, 0xFFFF, 0x6500, {10, 10, 6}, 0}, // BLO.W
    {&M68K_OpBranchFF<5>, 0xFFFF, 0x65FF, {10, 8, 6}, 0}, // BLO.B -1 (68000, 68010); BLO.L (68020)
    {&M68K_OpBccW<6>, 0xFFFF, 0x6600, {10, 10, 6}, 0}, // BNE.W
    {&M68K_OpBranchFF<6>, 0xFFFF, 0x66FF, {10, 8, 6}, 0}, // BNE.B -1 (68000, 68010); BNE.L (68020)
    {&M68K_OpBccW<7>, 0xFFFF, 0x6700, {10, 10, 6}, 0}, // BEQ.W
    {&M68K_OpBranchFF<7>, 0xFFFF, 0x67FF, {10, 8, 6}, 0}, // BEQ.B -1 (68000, 68010); BEQ.L (68020)
    {&M68K_OpBccW<8>, 0xFFFF, 0x6800, {10, 10, 6}, 0}, // BVC.W
    {&M68K_OpBranchFF<8>, 0xFFFF, 0x68FF, {10, 8, 6}, 0}, // BVC.B -1 (68000, 68010); BVC.L (68020)
    {&M68K_OpBccW<9>, 0xFFFF, 0x6900, {10, 10, 6}, 0}, // BVS.W
    {&M68K_OpBranchFF<9>, 0xFFFF, 0x69FF, {10, 8, 6}, 0}, // BVS.B -1 (68000, 68010); BVS.L (68020)
    {&M68K_OpBccW<10>, 0xFFFF, 0x6A00, {10, 10, 6}, 0}, // BPL.W
    {&M68K_OpBranchFF<10>, 0xFFFF, 0x6AFF, {10, 8, 6}, 0}, // BPL.B -1 (68000, 68010); BPL.L (68020)
    {&M68K_OpBccW<11>, 0xFFFF, 0x6B00, {10, 10, 6}, 0}, // BMI.W
    {&M68K_OpBranchFF<11>, 0xFFFF, 0x6BFF, {10, 8, 6}, 0}, // BMI.B -1 (68000, 68010); BMI.L (68020)
    {&M68K_OpBccW<12>, 0xFFFF, 0x6C00, {10, 10, 6}, 0}, // BGE.W
    {&M68K_OpBranchFF<12>, 0xFFFF, 0x6CFF, {10, 8, 6}, 0}, // BGE.B -1 (68000, 68010); BGE.L (68020)
    {&M68K_OpBccW<13>, 0xFFFF, 0x6D00, {10, 10, 6}, 0}, // BLT.W
    {&M68K_OpBranchFF<13>, 0xFFFF, 0x6DFF, {10, 8, 6}, 0}, // BLT.B -1 (68000, 68010); BLT.L (68020)
    {&M68K_OpBccW<14>, 0xFFFF, 0x6E00, {10, 10, 6}, 0}, // BGT.W
    {&M68K_OpBranchFF<14>, 0xFFFF, 0x6EFF, {10, 8, 6}, 0}, // BGT.B -1 (68000, 68010); BGT.L (68020)
    {&M68K_OpBccW<15>, 0xFFFF, 0x6F00, {10, 10, 6}, 0}, // BLE.W
    {&M68K_OpBranchFF<15>, 0xFFFF, 0x6FFF, {10, 8, 6}, 0}, // BLE.B -1 (68000, 68010); BLE.L (68020)
    {&M68K_OpSbcd_Pd7_Pd7, 0xFFFF, 0x8F0F, {18, 18, 16}, 0}, // SBCD -(A7),-(A7)
    {&M68K_OpIllegal, 0xFFFF, 0x8F4F, {0, 0, 13}, 0}, // PACK -(A7),-(A7) (68020)
    {&M68K_OpIllegal, 0xFFFF, 0x8F8F, {0, 0, 13}, 0}, // UNPK -(A7),-(A7) (68020)
    {&M68K_OpSubxB_Pd7_Pd7, 0xFFFF, 0x9F0F, {18, 18, 12}, 0}, // SUBX.B -(A7),-(A7)
    {&M68K_OpCmpm<M68K_SZ_B, 1, 1>, 0xFFFF, 0xBF0F, {12, 12, 9}, 0}, // CMPM.B (A7)+,(A7)+
    {&M68K_OpAbcdM<1, 1>, 0xFFFF, 0xCF0F, {18, 18, 16}, 0}, // ABCD -(A7),-(A7)
    {&M68K_OpAddxM<M68K_SZ_B, 1, 1>, 0xFFFF, 0xDF0F, {18, 18, 12}, 0}, // ADDX.B -(A7),-(A7)
    {&M68K_OpAsrMem<M68K_EA_AW>, 0xFFFF, 0xE0F8, {16, 16, 9}, 0}, // ASR.W AW
    {&M68K_OpAsrMem<M68K_EA_AL>, 0xFFFF, 0xE0F9, {20, 20, 9}, 0}, // ASR.W AL
    {&M68K_OpAslMem<M68K_EA_AW>, 0xFFFF, 0xE1F8, {16, 16, 10}, 0}, // ASL.W AW
    {&M68K_OpAslMem<M68K_EA_AL>, 0xFFFF, 0xE1F9, {20, 20, 10}, 0}, // ASL.W AL
    {&M68K_OpLsrMem<M68K_EA_AW>, 0xFFFF, 0xE2F8, {16, 16, 9}, 0}, // LSR.W AW
    {&M68K_OpLsrMem<M68K_EA_AL>, 0xFFFF, 0xE2F9, {20, 20, 9}, 0}, // LSR.W AL
    {&M68K_OpLslMem<M68K_EA_AW>, 0xFFFF, 0xE3F8, {16, 16, 9}, 0}, // LSL.W AW
    {&M68K_OpLslMem<M68K_EA_AL>, 0xFFFF, 0xE3F9, {20, 20, 9}, 0}, // LSL.W AL
    {&M68K_OpRoxrW_Aw, 0xFFFF, 0xE4F8, {16, 16, 11}, 0}, // ROXR.W AW
    {&M68K_OpRoxrW_Al, 0xFFFF, 0xE4F9, {20, 20, 11}, 0}, // ROXR.W AL
    {&M68K_OpRoxlW_Aw, 0xFFFF, 0xE5F8, {16, 16, 11}, 0}, // ROXL.W AW
    {&M68K_OpRoxlW_Al, 0xFFFF, 0xE5F9, {20, 20, 11}, 0}, // ROXL.W AL
    {&M68K_OpRorW_Aw, 0xFFFF, 0xE6F8, {16, 16, 11}, 0}, // ROR.W AW
    {&M68K_OpRorW_Al, 0xFFFF, 0xE6F9, {20, 20, 11}, 0}, // ROR.W AL
    {&M68K_OpRolW_Aw, 0xFFFF, 0xE7F8, {16, 16, 11}, 0}, // ROL.W AW
    {&M68K_OpRolW_Al, 0xFFFF, 0xE7F9, {20, 20, 11}, 0}, // ROL.W AL
    {&M68K_OpIllegal, 0xFFFF, 0xE8F8, {0, 0, 10}, 0}, // BFTST AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xE8F9, {0, 0, 10}, 0}, // BFTST AL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xE8FA, {0, 0, 10}, 0}, // BFTST PCDI (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xE8FB, {0, 0, 10}, 0}, // BFTST PCIX (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xE9F8, {0, 0, 10}, 0}, // BFEXTU AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xE9F9, {0, 0, 10}, 0}, // BFEXTU AL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xE9FA, {0, 0, 10}, 0}, // BFEXTU PCDI (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xE9FB, {0, 0, 10}, 0}, // BFEXTU PCIX (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xEAF8, {0, 0, 12}, 0}, // BFCHG AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xEAF9, {0, 0, 12}, 0}, // BFCHG AL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xEBF8, {0, 0, 10}, 0}, // BFEXTS AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xEBF9, {0, 0, 10}, 0}, // BFEXTS AL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xEBFA, {0, 0, 10}, 0}, // BFEXTS PCDI (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xEBFB, {0, 0, 10}, 0}, // BFEXTS PCIX (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xECF8, {0, 0, 12}, 0}, // BFCLR AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xECF9, {0, 0, 12}, 0}, // BFCLR AL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xEDF8, {0, 0, 10}, 0}, // BFFFO AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xEDF9, {0, 0, 10}, 0}, // BFFFO AL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xEDFA, {0, 0, 10}, 0}, // BFFFO PCDI (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xEDFB, {0, 0, 10}, 0}, // BFFFO PCIX (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xEEF8, {0, 0, 12}, 0}, // BFSET AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xEEF9, {0, 0, 12}, 0}, // BFSET AL (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xEFF8, {0, 0, 12}, 0}, // BFINS AW (68020)
    {&M68K_OpIllegal, 0xFFFF, 0xEFF9, {0, 0, 12}, 0}, // BFINS AL (68020)

    {nullptr, 0, 0, {0, 0, 0}, 0},
};
// clang-format on
