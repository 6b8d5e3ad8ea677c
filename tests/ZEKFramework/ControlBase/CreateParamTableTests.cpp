/*
 * Checks a parameter table that maps names to a value text and a type name, and the static list of
 * parameter names that all tables feed. Tables come const from the static Create, so a test that
 * changes one first casts the const away and then calls SetParam or RemoveParam. Where a call must
 * fail, outputs are preset to recognisable values, so that a write shows. The name list is not
 * tied to any one table, so its test checks the counts of its own names and the order of the whole
 * list.
 */
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZEK;

namespace {

using ZEK::Testing::Narrow;

WString CreateParamTableW(const char* text)
{
    return WString(text);
}

// Walks the whole list instead of stopping at the first match, so that a duplicate shows as 2; an
// absent name gives 0.
int CountName(const char* name)
{
    const WStringArray& names = LCreateParamTable::GetParamNames();
    int count = 0;
    for (std::uint32_t i = 0; i < names.GetCount(); ++i) {
        count += names.GetAt(i)->IsEqual(CreateParamTableW(name)) ? 1 : 0;
    }
    return count;
}

ConstCreateParamTableRCPtr MakeTable()
{
    // Two entries, both of type Integer; the tests below rely on the count of 2 and on RANGE_MAX
    // being absent.
    LCreateParamTable::ParamMap params;
    params[CreateParamTableW("RANGE_MIN")] =
        LCreateParamTable::Param(CreateParamTableW("-5"), CreateParamTableW("Integer"));
    params[CreateParamTableW("DECIMAL_PLACES")] =
        LCreateParamTable::Param(CreateParamTableW("2"), CreateParamTableW("Integer"));
    return LCreateParamTable::Create(params);
}

} // namespace

TEST(CreateParamTable, HoldsTheGivenParameters)
{
    const auto table = MakeTable();
    WString value;
    EXPECT_TRUE(table->GetValue(u"RANGE_MIN", value));
    EXPECT_EQ(Narrow(value), "-5");
    EXPECT_TRUE(table->GetValue(u"DECIMAL_PLACES", value));
    EXPECT_EQ(Narrow(value), "2");
    EXPECT_EQ(table->GetParams().size(), 2u);
}

TEST(CreateParamTable, SetParamAddsThenReplaces)
{
    CreateParamTableRCPtr table(ConstCastRCPtr(LCreateParamTable::Create({})));
    // SetParam answers 0 when the name is new and 1 when it replaced an entry, so both results
    // mean success.
    EXPECT_EQ(table->SetParam(u"IS_RADIO", CreateParamTableW("true"), LCreateParamTable::kBoolean), 0);
    WString value;
    ASSERT_TRUE(table->GetValue(u"IS_RADIO", value));
    EXPECT_EQ(Narrow(value), "true");

    // The type changes along with the value: the entry goes from Boolean "true" to String "false",
    // and the table still has one entry.
    EXPECT_EQ(table->SetParam(u"IS_RADIO", CreateParamTableW("false"), LCreateParamTable::kString), 1);
    ASSERT_TRUE(table->GetValue(u"IS_RADIO", value));
    EXPECT_EQ(Narrow(value), "false");
    // The pair holds the value text first and the type name second. A missing key makes at()
    // throw, which fails the test.
    const auto& param = table->GetParams().at(CreateParamTableW("IS_RADIO"));
    EXPECT_EQ(Narrow(param.second), "String");
    EXPECT_EQ(table->GetParams().size(), 1u);
}

TEST(CreateParamTable, EmptyNamesAreRefused)
{
    CreateParamTableRCPtr table(ConstCastRCPtr(MakeTable()));
    WString value(u"unchanged");
    std::int32_t type = 42;
    // An empty name and a null one get the same error. The type code 0 is a valid one, so the name
    // alone causes the refusal.
    EXPECT_EQ(table->SetParam(u"", CreateParamTableW("x"), 0), E_INVALIDARG);
    EXPECT_EQ(table->SetParam(nullptr, CreateParamTableW("x"), 0), E_INVALIDARG);
    EXPECT_EQ(table->RemoveParam(u"", value, type), E_INVALIDARG);
    EXPECT_FALSE(table->GetValue(u"", value));
    EXPECT_EQ(Narrow(value), "unchanged");
    EXPECT_EQ(type, 42);
    EXPECT_EQ(table->GetParams().size(), 2u);
}

TEST(CreateParamTable, AbsentNameLeavesOutputsAndTableAlone)
{
    CreateParamTableRCPtr table(ConstCastRCPtr(MakeTable()));
    WString value(u"unchanged");
    std::int32_t type = 42;
    // GetValue reports an absent name with false, while RemoveParam uses the same E_INVALIDARG as
    // for an empty name; a caller cannot tell those two cases apart by the result.
    EXPECT_FALSE(table->GetValue(u"RANGE_MAX", value));
    EXPECT_EQ(table->RemoveParam(u"RANGE_MAX", value, type), E_INVALIDARG);
    EXPECT_EQ(Narrow(value), "unchanged");
    EXPECT_EQ(type, 42);
    EXPECT_EQ(table->GetParams().size(), 2u);
}

TEST(CreateParamTable, RemoveParamHandsBackValueAndType)
{
    CreateParamTableRCPtr table(ConstCastRCPtr(MakeTable()));
    WString value;
    // No type has the code -1, so kInteger can only come from RemoveParam.
    std::int32_t type = -1;
    EXPECT_EQ(table->RemoveParam(u"RANGE_MIN", value, type), 0);
    EXPECT_EQ(Narrow(value), "-5");
    EXPECT_EQ(type, LCreateParamTable::kInteger);
    EXPECT_FALSE(table->GetValue(u"RANGE_MIN", value));
    EXPECT_EQ(table->GetParams().size(), 1u);
}

TEST(CreateParamTable, UnknownTypeCodeStoresEmptyTypeName)
{
    CreateParamTableRCPtr table(ConstCastRCPtr(LCreateParamTable::Create({})));
    // The code 7 names no type, yet the entry is stored and the call succeeds; only its type name
    // stays empty.
    EXPECT_EQ(table->SetParam(u"ODD", CreateParamTableW("v"), 7), 0);
    EXPECT_TRUE(table->GetParams().at(CreateParamTableW("ODD")).second.IsEmpty());

    WString value;
    std::int32_t type = 99;
    // The empty type name has no code to go back to, so type keeps its 99 although the call
    // returns 0. A caller must therefore set type before the call if it wants to notice this.
    EXPECT_EQ(table->RemoveParam(u"ODD", value, type), 0);
    EXPECT_EQ(Narrow(value), "v");
    EXPECT_EQ(type, 99);
}

TEST(CreateParamTable, NamesAreCaseSensitive)
{
    CreateParamTableRCPtr table(ConstCastRCPtr(LCreateParamTable::Create({})));
    EXPECT_EQ(table->SetParam(u"Flag", CreateParamTableW("1"), 1), 0);
    EXPECT_EQ(table->SetParam(u"FLAG", CreateParamTableW("2"), 1), 0);
    WString value;
    ASSERT_TRUE(table->GetValue(u"Flag", value));
    EXPECT_EQ(Narrow(value), "1");
    ASSERT_TRUE(table->GetValue(u"FLAG", value));
    EXPECT_EQ(Narrow(value), "2");
    EXPECT_FALSE(table->GetValue(u"flag", value));
}

TEST(CreateParamTable, TypeCodesAndNamesMapBothWays)
{
    // The codes are written as plain numbers, so renumbering the enumerators fails here.
    const struct {
        std::int32_t code;
        const char* name;
    } cases[] = {{0, "Boolean"}, {1, "Integer"}, {2, "Real"}, {3, "String"}};
    for (const auto& c : cases) {
        WString name;
        EXPECT_EQ(LCreateParamTable::TypeToString(c.code, name), 0);
        EXPECT_EQ(Narrow(name), c.name);
        std::int32_t code = -1;
        EXPECT_EQ(LCreateParamTable::StringToType(CreateParamTableW(c.name), code), 0);
        EXPECT_EQ(code, c.code);
    }
}

TEST(CreateParamTable, InvalidTypesLeaveOutputUnchanged)
{
    // The codes -1 and 4 lie just outside the valid range of 0 to 3.
    for (const std::int32_t code : {-1, 4, 7}) {
        WString name(u"kept");
        EXPECT_EQ(LCreateParamTable::TypeToString(code, name), E_FAIL);
        EXPECT_EQ(Narrow(name), "kept");
    }
    // Type names must match exactly: wrong case, an empty text and a trailing blank are each
    // refused.
    for (const char* text : {"boolean", "REAL", "", "String "}) {
        std::int32_t code = 42;
        EXPECT_EQ(LCreateParamTable::StringToType(CreateParamTableW(text), code), E_INVALIDARG) << text;
        EXPECT_EQ(code, 42);
    }
}

TEST(CreateParamTable, ParamNameListIsSortedAndUnique)
{
    LCreateParamTable::ParamMap params;
    params[CreateParamTableW("ZZ_SHARED_NAME")] =
        LCreateParamTable::Param(CreateParamTableW("1"), CreateParamTableW("Integer"));
    // Both Create and SetParam feed the list, and a repeated name must still appear once on either
    // way.
    const auto first = LCreateParamTable::Create(params);
    const auto second = LCreateParamTable::Create(params);
    EXPECT_EQ(CountName("ZZ_SHARED_NAME"), 1);

    CreateParamTableRCPtr table(ConstCastRCPtr(LCreateParamTable::Create({})));
    table->SetParam(u"ZZ_SET_NAME", CreateParamTableW("x"), 3);
    table->SetParam(u"ZZ_SET_NAME", CreateParamTableW("y"), 3);
    EXPECT_EQ(CountName("ZZ_SET_NAME"), 1);

    const WStringArray& names = LCreateParamTable::GetParamNames();
    // Starting at 1 keeps i - 1 from wrapping and skips a list of fewer than two names. The strict
    // comparison proves order and uniqueness at once, since equal neighbours would fail it.
    for (std::uint32_t i = 1; i < names.GetCount(); ++i) {
        EXPECT_TRUE(*names.GetAt(i - 1) < *names.GetAt(i));
    }
}
