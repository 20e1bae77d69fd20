#pragma once

// What the System 11 ROM adapters share with the table modules.

#include <cstdint>

// Hook bits of the Dapplemere table: bits 2 and 7 of the last byte the machine wrote to the port
// of solenoids 9-16.
extern uint8_t Sys11_PortHookBitA;
extern uint8_t Sys11_PortHookBitB;

// Initials in the display's character code: 0 blank, 1..10 "0".."9", 11..36 "A".."Z"; other
// codes and characters pass unchanged.
char Sys11_DecodeInitial(uint8_t code);
uint8_t Sys11_EncodeInitial(char c);
