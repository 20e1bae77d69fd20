/*
 * Reads and writes single bits in EMUIO's packed switch, lamp and solenoid bytes by logical
 * number. Each access first turns its number into a matrix number m, which starts at 1 so that 0
 * can mean "nothing", and then uses byte (m - 1) / 8, bit (m - 1) % 8. Switch reads and writes
 * both apply the polarity, so callers see the logical state while EMUIO holds the wired one.
 * Button calls go to hooks in EmuHW instead, and the rest are conversion and NVRAM helpers for
 * board code.
 */
#include "emu/core/EmuSwitches.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"

#include "engine/ResourceArchive.h"

#include <bit>
#include <cstring>

namespace {

// Logical number -> matrix number through an optional map; 0 when the number names nothing.
int ToMatrix(int n, const int32_t* map, int mapSize, int matrixSize) {
    if (n < 0) return 0;
    int m = n;
    if (map) {
        if (n >= mapSize) return 0;
        m = map[n];
    }
    // Checked after the map too, so an entry of 0 or beyond the matrix names nothing, as does n =
    // 0 without a map.
    return (m >= 1 && m <= matrixSize) ? m : 0;
}

int FromMatrix(int i, const int32_t* unmap, int matrixSize) {
    if (!unmap) return i + 1;
    return (i >= 0 && i < matrixSize) ? unmap[i] : 0;
}

// Needs m of 1 or more, since 0 would give a negative shift; callers test for 0 first. m = 10
// reads byte 1, bit 1.
int SwitchPolarityBit(int m) {
    return (EmuHW.SwitchPolarity[(m - 1) / 8] >> ((m - 1) % 8)) & 1;
}

void SetButton(int button, int state) {
    if (EmuHW.SetButtonSwitch) EmuHW.SetButtonSwitch(button, state);
}

} // namespace

int Emu_SwitchToMatrix(int n) {
    return ToMatrix(n, EmuHW.SwitchMap, EMU_SWITCH_MAP_SIZE, EMU_MATRIX_SWITCHES);
}

void Emu_SetSwitch(int n, int state) {
    const int m = Emu_SwitchToMatrix(n);
    if (!m) return;
    // With polarity 1 a closed switch is stored as 0 and an open one as 1.
    const int bit = ((state ? 1 : 0) ^ SwitchPolarityBit(m)) & 1;
    const uint8_t mask = static_cast<uint8_t>(1u << ((m - 1) % 8));
    uint8_t& byte = EMUIO.Switches[(m - 1) / 8];
    byte = bit ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

int Emu_GetSwitch(int n) {
    const int m = Emu_SwitchToMatrix(n);
    if (!m) return 0;
    const int stored = (EMUIO.Switches[(m - 1) / 8] >> ((m - 1) % 8)) & 1;
    // The same XOR as in Emu_SetSwitch, which undoes it.
    return stored ^ SwitchPolarityBit(m);
}

void Emu_PulseSwitch(int n, int ms) {
    Emu_SetSwitch(n, 1);
    const int m = Emu_SwitchToMatrix(n);
    // The timer is indexed by matrix number, not logical number. A second pulse overwrites the
    // time left from the first.
    if (m) EMUIO.SwitchOpenTimer[m - 1] = ms;
}

int Emu_SwitchFromMatrix(int i) {
    return FromMatrix(i, EmuHW.SwitchUnmap, EMU_MATRIX_SWITCHES);
}

int Emu_LampToMatrix(int n) {
    return ToMatrix(n, EmuHW.LampMap, EMU_LAMP_MAP_SIZE, EMU_LAMPS);
}

void Emu_SetLamp(int n, int on) {
    const int m = Emu_LampToMatrix(n);
    if (!m) return;
    const uint8_t mask = static_cast<uint8_t>(1u << ((m - 1) % 8));
    uint8_t& byte = EMUIO.Lamps[(m - 1) / 8];
    byte = on ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

int Emu_GetLamp(int n) {
    const int m = Emu_LampToMatrix(n);
    if (!m) return 0;
    return (EMUIO.Lamps[(m - 1) / 8] >> ((m - 1) % 8)) & 1;
}

int Emu_LampFromMatrix(int i) {
    return FromMatrix(i, EmuHW.LampUnmap, EMU_LAMPS);
}

int Emu_SolenoidToMatrix(int n) {
    return ToMatrix(n, EmuHW.SolenoidMap, EMU_SOLENOID_MAP_SIZE, EMU_SOLENOIDS);
}

int Emu_GetSolenoid(int n) {
    const int m = Emu_SolenoidToMatrix(n);
    if (!m) return 0;
    // Solenoid 12 answers 8 (byte 1, bit 3), so compare the result with 0, not with 1.
    return EMUIO.Solenoids[(m - 1) / 8] & (1 << ((m - 1) % 8));
}

int Emu_SolenoidFromMatrix(int i) {
    return FromMatrix(i, EmuHW.SolenoidUnmap, EMU_SOLENOIDS);
}

void Emu_SetCabinetButtons(int left, int right, int extra1, int extra2) {
    // With one shared id, two calls would let the right state overwrite the left, so the two are
    // joined first.
    if (ButtonIdLeftFlipper == ButtonIdRightFlipper) {
        SetButton(ButtonIdLeftFlipper, (left || right) ? 1 : 0);
    } else {
        SetButton(ButtonIdLeftFlipper, left ? 1 : 0);
        SetButton(ButtonIdRightFlipper, right ? 1 : 0);
    }
    SetButton(ButtonIdExtra1, extra1 ? 1 : 0);
    SetButton(ButtonIdExtra2, extra2 ? 1 : 0);
}

void Emu_SetFlipperButtons(int left, int right) {
    // A board's own FlipperInput replaces all of this. Otherwise left wins when both are set, and
    // with neither set no button is written.
    if (EmuHW.FlipperInput) {
        EmuHW.FlipperInput(left, right);
        return;
    }
    const bool sameId = ButtonIdLeftFlipper == ButtonIdRightFlipper;
    if (left) {
        SetButton(ButtonIdLeftFlipper, 1);
        if (!sameId) SetButton(ButtonIdRightFlipper, 0);
    } else if (right) {
        if (sameId) {
            SetButton(ButtonIdRightFlipper, 1);
        } else {
            SetButton(ButtonIdLeftFlipper, 0);
            SetButton(ButtonIdRightFlipper, 1);
        }
    } else {
        return;
    }
    SetButton(ButtonIdExtra1, 0);
    SetButton(ButtonIdExtra2, 0);
}

int32_t Emu_BcdToInt(uint32_t value) {
    int64_t v = value;
    int64_t result = 0;
    int64_t place = 10000000; // 10^7
    // Takes the nibbles from the top: 0x1234 gives 1000 + 200 + 30 + 4 = 1234, and 0x1A gives 10 +
    // 10 = 20.
    for (int i = 7; i >= 0; --i) {
        const int64_t power = int64_t(1) << (4 * i);
        const int64_t q = v / power;
        const int digit = static_cast<uint8_t>(q);
        v %= power;
        result += digit * place;
        place /= 10;
    }
    return static_cast<int32_t>(result);
}

uint32_t Emu_IntToBcd(uint32_t value) {
    uint32_t result = 0;
    // The result keeps 32 bits: digits beyond the eighth fall off.
    for (int k = 0; value != 0 && k < 8; ++k) {
        result |= (value % 10) << (4 * k);
        value /= 10;
    }
    return result;
}

void Emu_OrMaskByBits(uint8_t* bytes, uint32_t bits, uint8_t mask) {
    if (!bytes || mask == 0) return;
    for (; bits != 0; bits &= bits - 1) { // the set bits only, lowest first
        const int i = std::countr_zero(bits);
        // bytes must reach as far as the highest set bit, up to 32 entries. Bits 0x5 touch
        // bytes[0] and bytes[2].
        bytes[i] = static_cast<uint8_t>(bytes[i] | mask);
    }
}

int Emu_LoadDefaultNvram(int32_t rsid) {
    if (rsid == 0) return 0;
    ResourceRecord* record = nullptr;
    if (!LookupResource(rsid, &record) || !record || !record->loaded || !record->data ||
        record->unpackedSize == 0)
        return 0;
    if (!EmuHW.GetNvram) return 0;
    uint8_t* nvram = nullptr;
    uint32_t size = 0;
    EmuHW.GetNvram(&nvram, &size);
    if (!nvram) return 0;
    // Never more than the resource holds.
    const uint32_t n = size < record->unpackedSize ? size : record->unpackedSize;
    // An NVRAM larger than the resource keeps its remaining bytes as they were.
    std::memcpy(nvram, record->data, n);
    return 1;
}
