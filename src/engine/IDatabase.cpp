/*
 * Keeps typed values under text keys, each as a type tag and raw bytes in a fixed payload. The
 * setters build a zeroed value, copy their data in and pass it to Insert, which never overwrites
 * an entry. The getters go through Lookup, which checks presence and type, and then decode the
 * payload; the std::string forms forward to the const char* ones.
 */
#include "engine/IDatabase.h"

#include "engine/Log.h"

#include <cstring>

namespace {

const char kDatabaseSource[] = "Libraries\\SourceCPP\\Game_API\\Database\\Database";

DatabaseValue MakeValue(int32_t type) {
    DatabaseValue v;
    v.type = type;
    std::memset(v.payload, 0, sizeof v.payload);
    return v;
}

} // namespace

void IDatabase::Insert(const char* key, const DatabaseValue& value) {
    if (!key) return;
    // emplace keeps the value a key already holds.
    mValues.emplace(std::string(key), value);
}

const DatabaseValue* IDatabase::Find(const char* key) const {
    if (!key) return nullptr;
    // The map's transparent comparison (std::less<>) accepts a string_view, so a lookup builds no
    // temporary std::string.
    auto it = mValues.find(std::string_view(key));
    return it == mValues.end() ? nullptr : &it->second;
}

const DatabaseValue* IDatabase::Lookup(const char* key, int32_t type) {
    // One switch per report site, shared by all keys and databases. A null key is reported here as
    // not found.
    static int sNotFoundSwitch = 0, sTypeSwitch = 0;
    const DatabaseValue* v = Find(key);
    if (!v) {
        AssertFailed(kDatabaseSource, 92, &sNotFoundSwitch, "Value not found for key");
        return nullptr;
    }
    if (v->type != type) {
        AssertFailed(kDatabaseSource, 97, &sTypeSwitch, "Type incorrect for key");
        return nullptr;
    }
    return v;
}

void IDatabase::SetInt(const char* key, int value) {
    DatabaseValue v = MakeValue(kDatabaseInt);
    std::memcpy(v.payload, &value, sizeof value);
    Insert(key, v);
}

void IDatabase::SetFloat(const char* key, float value) {
    DatabaseValue v = MakeValue(kDatabaseFloat);
    std::memcpy(v.payload, &value, sizeof value);
    Insert(key, v);
}

void IDatabase::SetChar(const char* key, char value) {
    DatabaseValue v = MakeValue(kDatabaseChar);
    v.payload[0] = static_cast<uint8_t>(value);
    Insert(key, v);
}

void IDatabase::SetString(const char* key, const char* value) {
    static int sAssertSwitch = 0;
    DatabaseValue v = MakeValue(kDatabaseString);
    // Null is stored as an empty string, so a null from GetString still means a missing key or
    // another type.
    if (!value) value = "";
    const size_t length = std::strlen(value);
    if (length > static_cast<size_t>(DATABASE_STRING_LENGTH)) {
        AssertFailed(kDatabaseSource, 41, &sAssertSwitch,
                     "DB String too long. Length = %d, DATABASE_STRING_LENGTH = %d", static_cast<int>(length),
                     DATABASE_STRING_LENGTH);
    }
    // Leaves room for the closing zero: 2000 characters give n = 1279, bytes 0 to 1278 are copied
    // and byte 1279 takes the zero.
    const size_t n =
        length < static_cast<size_t>(DATABASE_STRING_LENGTH - 1) ? length : DATABASE_STRING_LENGTH - 1;
    std::memcpy(v.payload, value, n);
    v.payload[n] = 0;
    Insert(key, v);
}

void IDatabase::SetFloatArray(const char* key, const float* values, int count) {
    DatabaseValue v = MakeValue(kDatabaseFloatArray);
    if (!values || count < 0) count = 0;
    // The cap keeps the count within its one byte; 255 floats end at 4 + 255 * 4 = 1024, inside
    // the 1280 payload bytes.
    if (count > DATABASE_FLOAT_ARRAY_MAX) count = DATABASE_FLOAT_ARRAY_MAX;
    v.payload[0] = static_cast<uint8_t>(count);
    // The floats start at offset 4, not 1, so that GetFloatArray can hand out an aligned float
    // pointer.
    if (count > 0) std::memcpy(v.payload + 4, values, sizeof(float) * static_cast<size_t>(count));
    Insert(key, v);
}

int IDatabase::GetInt(std::string key) {
    return GetInt(key.c_str());
}
int IDatabase::GetInt(const char* key) {
    const DatabaseValue* v = Lookup(key, kDatabaseInt);
    int value = 0;
    if (v) std::memcpy(&value, v->payload, sizeof value);
    return value;
}

float IDatabase::GetFloat(std::string key) {
    return GetFloat(key.c_str());
}
float IDatabase::GetFloat(const char* key) {
    const DatabaseValue* v = Lookup(key, kDatabaseFloat);
    float value = 0.0f;
    if (v) std::memcpy(&value, v->payload, sizeof value);
    return value;
}

char IDatabase::GetChar(std::string key) {
    return GetChar(key.c_str());
}
char IDatabase::GetChar(const char* key) {
    const DatabaseValue* v = Lookup(key, kDatabaseChar);
    return v ? static_cast<char>(v->payload[0]) : 0;
}

// The key copy dies on return, but the result points into the map entry, not into the key.
const char* IDatabase::GetString(std::string key) {
    return GetString(key.c_str());
}
const char* IDatabase::GetString(const char* key) {
    const DatabaseValue* v = Lookup(key, kDatabaseString);
    return v ? reinterpret_cast<const char*>(v->payload) : nullptr;
}

const float* IDatabase::GetFloatArray(std::string key, uint8_t* count) {
    return GetFloatArray(key.c_str(), count);
}
const float* IDatabase::GetFloatArray(const char* key, uint8_t* count) {
    const DatabaseValue* v = Lookup(key, kDatabaseFloatArray);
    if (!v) return nullptr;
    if (count) *count = v->payload[0];
    return reinterpret_cast<const float*>(v->payload + 4);
}
