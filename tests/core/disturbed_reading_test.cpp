/*
 * Tests the 【不计】 mark, which sets a remark's reading apart as disturbed. isDisturbed finds the
 * mark only at the start of a remark, after any ASCII or full-width blanks. withDisturbedMark adds
 * the mark only once, and withoutDisturbedMark gives back the remark as it was.
 */
#include "core/disturbed_reading.h"

#include <gtest/gtest.h>

namespace {

using namespace korimo;

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(DisturbedReading, TheMarkIsAPrefixOfTheRemark)
{
    const struct {
        const char* remark;
        bool disturbed;
    } cases[] = {
        {"【不计】", true},
        {"【不计】发烧，38.2", true},
        {" 【不计】晚睡", true},      // a blank typed before it
        {"\u3000【不计】饮酒", true}, // a full-width one from an input method
        {"发烧【不计】", false},      // only in front
        {"不计", false},
        {"[不计]", false},
        {"【不计", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDisturbed(utf8(c.remark)), c.disturbed) << c.remark;
}

TEST(DisturbedReading, MarkingKeepsWhatSheWroteAndUnmarkingGivesItBack)
{
    for (const char* remark : {"", "发烧，38.2", " 晚睡", "【注意】"}) {
        const QString marked = withDisturbedMark(utf8(remark));
        EXPECT_TRUE(isDisturbed(marked)) << remark;
        EXPECT_EQ(marked, disturbedMark() + utf8(remark));
        EXPECT_EQ(withDisturbedMark(marked), marked) << "marked once only";
        EXPECT_EQ(withoutDisturbedMark(marked), utf8(remark));
    }
    // Removing a mark that was typed after a blank also drops that blank. In the loop, a blank
    // that comes after an added mark survives the round trip.
    EXPECT_EQ(withoutDisturbedMark(utf8(" 【不计】晚睡")), utf8("晚睡"));
    EXPECT_EQ(withoutDisturbedMark(utf8("发烧")), utf8("发烧"));
}

} // namespace
