// The conversions into field types. HoldsFieldType lets the table skip ConvertToField, so
// it must never say yes where the conversion would change the value.
#include <gtest/gtest.h>

#include "host/AutomationError.h"
#include "hostdb/Codec.h"

namespace hostdb {
namespace {

using host::Variant;

TEST(Codec, HoldsFieldTypeOnlyWhereTheConversionChangesNothing) {
    const FieldType types[] = {FieldType::Text, FieldType::Number, FieldType::Currency,
                               FieldType::Date, FieldType::Boolean};
    const Variant values[] = {
        Variant(),
        Variant(host::Null{}),
        Variant(true),
        Variant(static_cast<long>(7)),
        Variant(2.5),
        Variant(host::Currency::FromCents(1234)),
        Variant(std::string("")),
        Variant(std::string(" ")),
        Variant(std::string("12,50")),
        Variant(std::string("Text")),
        Variant(host::Date::FromParts(2027, 3, 1)),
    };
    for (FieldType type : types) {
        for (const Variant& value : values) {
            if (!HoldsFieldType(type, value)) continue;
            Variant converted;
            ASSERT_NO_THROW(converted = ConvertToField(type, value))
                << FieldTypeName(type) << " " << value.ToText();
            EXPECT_EQ(converted, value) << FieldTypeName(type) << " " << value.ToText();
        }
    }
    // Not a test of nothing: the stored kinds are held, and an empty number, amount or date
    // (as in a default record) too; an empty text or yes/no is not.
    EXPECT_TRUE(HoldsFieldType(FieldType::Text, Variant(std::string("x"))));
    EXPECT_TRUE(HoldsFieldType(FieldType::Number, Variant(host::Null{})));
    EXPECT_TRUE(HoldsFieldType(FieldType::Date, Variant(host::Null{})));
    EXPECT_FALSE(HoldsFieldType(FieldType::Text, Variant(host::Null{})));
    EXPECT_FALSE(HoldsFieldType(FieldType::Boolean, Variant(host::Null{})));
}

}  // namespace
}  // namespace hostdb
