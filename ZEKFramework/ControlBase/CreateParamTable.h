// The create parameters of one control descriptor: named, typed settings the
// skin gives a control beyond its layout and look. Each parameter is stored
// as its value text and the name of its type; controls read the value by name
// and interpret it themselves.
#pragma once

#include "ZEKFramework/ObjectBase/Pair.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>
#include <map>

namespace ZEK {

class LCreateParamTable : public virtual LRefCountedObject {
public:
    // Type codes; their names are "Boolean", "Integer", "Real" and "String".
    enum ParamType : std::int32_t { kBoolean = 0, kInteger = 1, kReal = 2, kString = 3 };

    // (value, type name); the type name is one of the four names or empty.
    using Param = Pair<WString, WString>;
    // Parameter name to parameter, in ordinal order of the names (case-sensitive).
    using ParamMap = std::map<WString, Param>;

    // Holds a copy of params.
    explicit LCreateParamTable(const ParamMap& params);
    ~LCreateParamTable() override;

    // Enters every name of params into the parameter-name list, then makes a table.
    static ConstRCPtr<LCreateParamTable> Create(const ParamMap& params);

    // The parameter's value text; false (value unchanged) when the name is absent.
    bool GetValue(const WChar* name, WString& value) const;
    // Adds the parameter (0) or replaces the value and type name of an existing
    // one (1); E_INVALIDARG for an empty name. A type code outside 0 to 3
    // stores an empty type name.
    ZEKRESULT SetParam(const WChar* name, const WString& value, std::int32_t type);
    // Hands the parameter's value and type back and removes it: 0, or
    // E_INVALIDARG for an empty or absent name. type is left unchanged when
    // the stored type name is none of the four.
    ZEKRESULT RemoveParam(const WChar* name, WString& value, std::int32_t& type);

    const ParamMap& GetParams() const { return mParams; }

    // The type's name; E_FAIL (name unchanged) for a code outside 0 to 3.
    static ZEKRESULT TypeToString(std::int32_t type, WString& name);
    // The code of a type name (exact comparison); E_INVALIDARG (type unchanged)
    // for any other text.
    static ZEKRESULT StringToType(const WString& name, std::int32_t& type);

    // Every parameter name any table was created with or given by SetParam,
    // sorted, without duplicates. It only grows and lives until the process ends.
    static const WStringArray& GetParamNames();

private:
    ParamMap mParams;
};

using CreateParamTableRCPtr = RCPtr<LCreateParamTable>;
using ConstCreateParamTableRCPtr = ConstRCPtr<LCreateParamTable>;

} // namespace ZEK
