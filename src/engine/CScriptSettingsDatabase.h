#pragma once

#include "engine/IDatabase.h"
#include "engine/XML_Parser.h"

#include <string>

// The settings of one control or screen read from a UI XML file: a typed database filled from an
// XML element, with quiet readers that answer an absent key with false, an embedded parser, and
// the name and source element of the settings it holds. Every GUI *Specification class derives from it.
class CScriptSettingsDatabase : public IDatabase {
public:
    CScriptSettingsDatabase();
    // Takes a shallow copy of the element into the embedded parser (which then never frees the
    // element's children), its tag name as the name, and the element as the source element.
    explicit CScriptSettingsDatabase(const XmlElement* element);
    ~CScriptSettingsDatabase() override = default;

    const char* GetClassName() const override { return "ScriptSettingsDatabase"; }
    int GetClassId() const override { return 34; }

    // Absent key: false without a report. Present key of another type: "Type incorrect for key"
    // and false. Otherwise the value is copied out and the result is true.
    virtual bool ReadInt(const char* key, int* out);
    virtual bool ReadFloat(const char* key, float* out);
    virtual bool ReadChar(const char* key, char* out);
    // out holds DATABASE_STRING_LENGTH bytes.
    virtual bool ReadString(const char* key, char* out);
    // out holds as many floats as the count written.
    virtual bool ReadFloatArray(const char* key, float* out, uint8_t* count);

    // Stores the leaf elements below element under their tag names, each value typed by its text:
    // 'c' a character, {a b c} a float array, 1.5 a float, 12 (or 12px) an int, anything else a
    // string. An element with children stores nothing itself; derived classes may override the
    // per-element step. Does nothing (false) while the embedded parser holds nothing.
    virtual bool LoadValueFromElement(const XmlElement* element);

    std::string mName;
    const XmlElement* mSourceElement = nullptr;
    XML_Parser mParser;

private:
    // The present entry of a key, reporting a wrong type; null when absent or of another type.
    const DatabaseValue* ReadLookup(const char* key, int32_t type);
};
