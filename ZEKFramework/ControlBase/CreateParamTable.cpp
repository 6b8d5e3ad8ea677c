/*
 * Keeps a control's create parameters in a map and records their names in one list shared by the
 * whole process. Names enter that list in Create and when SetParam adds a new one; RemoveParam
 * leaves them there. Type codes become names on the way in and codes again on the way out, both
 * through one name table.
 */
#include "ZEKFramework/ControlBase/CreateParamTable.h"

namespace ZEK {

namespace {

// Indexed by ParamType, so the order must follow the enum and kTypeCount must equal the number of
// entries.
const char* const kTypeNames[] = {"Boolean", "Integer", "Real", "String"};
constexpr std::int32_t kTypeCount = 4;

// Never destroyed: tables and the skin editor may use it during shutdown.
WStringArray& ParamNames()
{
    static WStringArray* const names = new WStringArray();
    return *names;
}

bool IsEmptyName(const WChar* name)
{
    return !name || !*name;
}

} // namespace

LCreateParamTable::LCreateParamTable(const ParamMap& params) : mParams(params) {}

LCreateParamTable::~LCreateParamTable() = default;

ConstRCPtr<LCreateParamTable> LCreateParamTable::Create(const ParamMap& params)
{
    WStringArray& names = ParamNames();
    // The constructor does not register names, so a table made without this step would leave its
    // names out of the list.
    for (const auto& entry : params) {
        names.InsertSorted(entry.first);
    }
    return ConstRCPtr<LCreateParamTable>(new LCreateParamTable(params));
}

const WStringArray& LCreateParamTable::GetParamNames()
{
    return ParamNames();
}

bool LCreateParamTable::GetValue(const WChar* name, WString& value) const
{
    if (IsEmptyName(name)) {
        return false;
    }
    const auto found = mParams.find(WString(name));
    if (found == mParams.end()) {
        return false;
    }
    value = found->second.first;
    return true;
}

ZEKRESULT LCreateParamTable::SetParam(const WChar* name, const WString& value, std::int32_t type)
{
    if (IsEmptyName(name)) {
        return E_INVALIDARG;
    }
    WString typeName;
    // The result can be ignored: a code such as 7 leaves typeName empty, and that is what gets
    // stored.
    TypeToString(type, typeName);
    const WString key(name);
    const auto found = mParams.find(key);
    if (found != mParams.end()) {
        found->second = Param(value, typeName);
        return 1;
    }
    mParams.emplace(key, Param(value, typeName));
    ParamNames().InsertSorted(key);
    return S_OK;
}

ZEKRESULT LCreateParamTable::RemoveParam(const WChar* name, WString& value, std::int32_t& type)
{
    if (IsEmptyName(name)) {
        return E_INVALIDARG;
    }
    const auto found = mParams.find(WString(name));
    if (found == mParams.end()) {
        return E_INVALIDARG;
    }
    // Value and type are read before erase, which destroys the entry found points to.
    value = found->second.first;
    StringToType(found->second.second, type);
    mParams.erase(found);
    return S_OK;
}

ZEKRESULT LCreateParamTable::TypeToString(std::int32_t type, WString& name)
{
    if (type < 0 || type >= kTypeCount) {
        return E_FAIL;
    }
    name = kTypeNames[type];
    return S_OK;
}

ZEKRESULT LCreateParamTable::StringToType(const WString& name, std::int32_t& type)
{
    for (std::int32_t code = 0; code < kTypeCount; ++code) {
        if (name == kTypeNames[code]) {
            type = code;
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

} // namespace ZEK
