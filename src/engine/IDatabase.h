#pragma once

#include "engine/CObject.h"
#include "engine/CPCHeapManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

// A dictionary from text keys to typed values (character, int, float, string, float array).
// Keys are byte strings in plain byte order (case matters). The first value stored under a key
// wins: a later set of the same key is dropped. The typed getters report a missing key or a
// wrong type through the assertion handler and then give an empty result.

constexpr int DATABASE_STRING_LENGTH = 1280;
// The most floats one value holds (a count byte leads the array).
constexpr int DATABASE_FLOAT_ARRAY_MAX = 255;

enum DatabaseType : int32_t {
    kDatabaseChar = 0,
    kDatabaseInt = 1,
    kDatabaseFloat = 2,
    kDatabaseString = 3,
    kDatabaseFloatArray = 4,
};

struct DatabaseValue {
    int32_t type;
    // A character, an int, a float, a zero-terminated string of at most 1279 characters, or a
    // float array: the count in the first byte and the floats from the fourth byte on.
    alignas(4) uint8_t payload[DATABASE_STRING_LENGTH];
};

class IDatabase : public CObject {
public:
    using Map = std::map<std::string, DatabaseValue, std::less<>,
                         StlHeapAllocator<std::pair<const std::string, DatabaseValue>>>;

    ~IDatabase() override = default;

    virtual int GetInt(std::string key);
    virtual int GetInt(const char* key);
    virtual float GetFloat(std::string key);
    virtual float GetFloat(const char* key);
    virtual char GetChar(std::string key);
    virtual char GetChar(const char* key);
    // Valid while the entry lives.
    virtual const char* GetString(std::string key);
    virtual const char* GetString(const char* key);
    // Writes the count; null and no count when the key is missing or of another type.
    virtual const float* GetFloatArray(std::string key, uint8_t* count);
    virtual const float* GetFloatArray(const char* key, uint8_t* count);

    void SetInt(const char* key, int value);
    void SetFloat(const char* key, float value);
    void SetChar(const char* key, char value);
    // Stores at most 1279 characters; a string longer than 1280 characters is reported first.
    void SetString(const char* key, const char* value);
    void SetFloatArray(const char* key, const float* values, int count);

    // The entry of a key, or null.
    const DatabaseValue* Find(const char* key) const;
    size_t GetCount() const { return mValues.size(); }

protected:
    // The entry of a key with the expected type; reports and answers null otherwise.
    const DatabaseValue* Lookup(const char* key, int32_t type);
    void Insert(const char* key, const DatabaseValue& value);

    Map mValues;
};
