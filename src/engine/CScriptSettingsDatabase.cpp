/*
 * Fills a typed key and value database from the leaves of an XML element and reads it back by key.
 * The constructor only attaches the element; LoadValueFromElement then walks the tree and picks a
 * type for each leaf from its text. The readers go through ReadLookup, which demands exactly the
 * stored type.
 */
#include "engine/CScriptSettingsDatabase.h"

#include "engine/Log.h"
#include "engine/Str.h"

#include <cstring>

namespace {

const char kScriptSettingsSource[] = "Libraries\\SourceCPP\\Game_API\\Database\\ScriptSettingsDatabase";

} // namespace

CScriptSettingsDatabase::CScriptSettingsDatabase() = default;

CScriptSettingsDatabase::CScriptSettingsDatabase(const XmlElement* element) {
    // A null element leaves the object as the default constructor does. Otherwise mSourceElement
    // keeps the bare pointer, so the element must outlive its use.
    if (!element) return;
    mParser.AttachElementCopy(element);
    if (element->mName[0] != '\0') mName = element->mName;
    mSourceElement = element;
}

const DatabaseValue* CScriptSettingsDatabase::ReadLookup(const char* key, int32_t type) {
    static int sTypeSwitch = 0;
    const DatabaseValue* v = Find(key);
    if (!v) return nullptr;
    // No conversion takes place: text 12 is stored as an int, so ReadFloat on that key reports the
    // mismatch and returns false.
    if (v->type != type) {
        AssertFailed(kScriptSettingsSource, 58, &sTypeSwitch, "Type incorrect for key");
        return nullptr;
    }
    return v;
}

bool CScriptSettingsDatabase::ReadInt(const char* key, int* out) {
    const DatabaseValue* v = ReadLookup(key, kDatabaseInt);
    if (!v) return false;
    // A null out turns the call into a test for presence and type.
    if (out) std::memcpy(out, v->payload, sizeof *out);
    return true;
}

bool CScriptSettingsDatabase::ReadFloat(const char* key, float* out) {
    const DatabaseValue* v = ReadLookup(key, kDatabaseFloat);
    if (!v) return false;
    if (out) std::memcpy(out, v->payload, sizeof *out);
    return true;
}

bool CScriptSettingsDatabase::ReadChar(const char* key, char* out) {
    const DatabaseValue* v = ReadLookup(key, kDatabaseChar);
    if (!v) return false;
    if (out) *out = static_cast<char>(v->payload[0]);
    return true;
}

bool CScriptSettingsDatabase::ReadString(const char* key, char* out) {
    const DatabaseValue* v = ReadLookup(key, kDatabaseString);
    if (!v) return false;
    if (out) std::strcpy(out, reinterpret_cast<const char*>(v->payload));
    return true;
}

bool CScriptSettingsDatabase::ReadFloatArray(const char* key, float* out, uint8_t* count) {
    const DatabaseValue* v = ReadLookup(key, kDatabaseFloatArray);
    if (!v) return false;
    const uint8_t n = v->payload[0];
    if (count) *count = n;
    // Byte 0 of the payload holds the count and the floats start at byte 4, so three floats fill
    // bytes 4 to 15.
    if (out) std::memcpy(out, v->payload + 4, sizeof(float) * n);
    return true;
}

bool CScriptSettingsDatabase::LoadValueFromElement(const XmlElement* element) {
    static int sArraySwitch = 0;
    if (!mParser.mLoaded || !element) return false;

    if (element->mChildCount > 0 && element->mChildren) {
        // The call is virtual, so an override sees every nested element; the results of the
        // children are ignored.
        for (int i = 0; i < element->mChildCount; ++i) LoadValueFromElement(&element->mChildren[i]);
        return true;
    }

    const char* key = element->mName;
    if (key[0] == '\0') return true;
    const char* text = element->mText;
    while (*text == '\n' || *text == ' ' || *text == '\r' || *text == '\t') ++text;
    // A blank leaf stores nothing but is not a failure.
    if (*text == '\0') return true;

    // 'c': one character of the engine's text set between quotes.
    if (std::strlen(text) == 3 && text[0] == '\'' && text[2] == '\'' &&
        PrintableCharTable[static_cast<uint8_t>(text[1])]) {
        SetChar(key, text[1]);
        return true;
    }

    float values[kParseFloatListMax];
    int count = 0;
    const char* cursor = text;
    if (ParseReadFloatList(&cursor, values, &count)) {
        // A list longer than the array is reported and dropped, and the call still returns true.
        if (count > kParseFloatListMax)
            AssertFailed(kScriptSettingsSource, 131, &sArraySwitch, "array %s too long", key);
        else
            SetFloatArray(key, values, count);
        return true;
    }

    float f = 0.0f;
    // Each attempt starts again from text, because the parser before may have moved the cursor.
    // Decimals come before ints, as the int parser accepts trailing text such as 12px and could
    // take 1.5 for 1.
    cursor = text;
    if (ParseReadDecimal(&cursor, &f)) {
        SetFloat(key, f);
        return true;
    }

    int n = 0;
    cursor = text;
    if (ParseReadInt(&cursor, &n)) {
        SetInt(key, n);
        return true;
    }

    SetString(key, text);
    return true;
}
