/*
 * Checks how medal times are read from typed text, put in order and suggested from an author time.
 * The text cases run through one parameterised test that compares the parser's result with an
 * expected millisecond count or with no value. The other tests feed formatted times back to the
 * parser, and suggested medals back to the order check, so each pair of functions has to agree.
 */
#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Medal_Targets.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
constexpr std::uint32_t None = 0xFFFFFFFF;

class TTime_Text_Case
{
public:
  const char* Text;
  // Empty when the text must be refused; a typed zero is a valid time and differs from that.
  std::optional<std::uint32_t> Milliseconds;
};

class Time_Text : public testing::TestWithParam<TTime_Text_Case>
{
};

TEST_P(Time_Text, Reads_What_A_Person_Types)
{
  EXPECT_EQ(TMF_Parse_Time_Text(GetParam().Text), GetParam().Milliseconds) << GetParam().Text;
}

// The leading field may pass 59 but a later one may not: 75:00.00 is 4500000, while 1:60:00.00 is
// refused. Decimals are a fraction of a second, so .5 adds 500 ms. 1193:02:47.295 comes to exactly
// 4294967295, the first value refused.
INSTANTIATE_TEST_SUITE_P(
  Medal_Targets, Time_Text,
  testing::Values(TTime_Text_Case{"24540", 24540}, TTime_Text_Case{"0", 0}, TTime_Text_Case{"0:24.54", 24540},
                  TTime_Text_Case{" 1:05 ", 65000}, TTime_Text_Case{"1:05.5", 65500},
                  TTime_Text_Case{"1:05.543", 65543}, TTime_Text_Case{"0:5.20", 5200},
                  TTime_Text_Case{"75:00.00", 4500000}, TTime_Text_Case{"1:02:03.45", 3723450},
                  TTime_Text_Case{"4294967294", 4294967294u},
                  // The game's "none" and anything above it cannot be stored as a medal.
                  TTime_Text_Case{"4294967295", std::nullopt}, TTime_Text_Case{"99999999999999999999", std::nullopt},
                  TTime_Text_Case{"1193:02:47.295", std::nullopt}, TTime_Text_Case{"", std::nullopt},
                  TTime_Text_Case{"-1", std::nullopt}, TTime_Text_Case{"0:60.00", std::nullopt},
                  TTime_Text_Case{"1:60:00.00", std::nullopt}, TTime_Text_Case{"0:24.5432", std::nullopt},
                  TTime_Text_Case{"0:24.", std::nullopt}, TTime_Text_Case{":24.54", std::nullopt},
                  TTime_Text_Case{"0:124.54", std::nullopt}, TTime_Text_Case{"1:2:3:4", std::nullopt},
                  TTime_Text_Case{"0:24,54", std::nullopt}, TTime_Text_Case{"24 540", std::nullopt},
                  TTime_Text_Case{"0:+4.54", std::nullopt}, TTime_Text_Case{"24.5", std::nullopt}));

TEST(Medal_Targets, Every_Time_The_Game_Shows_Reads_Back)
{
  // These are multiples of 10 ms, so two decimals hold them without loss; the values sit on both
  // sides of the minute and hour changes.
  for (const std::uint32_t Milliseconds : {0u, 10u, 24540u, 59990u, 60000u, 3599990u, 3600000u, 86399990u})
    EXPECT_EQ(TMF_Parse_Time_Text(TMF_Time_Text(Milliseconds)), Milliseconds) << TMF_Time_Text(Milliseconds);
}

TEST(Medal_Targets, The_Order_Runs_From_The_Author_Time_To_Bronze)
{
  EXPECT_TRUE(TMF_Medals_In_Order(36590, {39000, 44000, 55000}));
  // Equal times count as in order; one millisecond below the author time, as in the next check,
  // does not.
  EXPECT_TRUE(TMF_Medals_In_Order(36590, {36590, 36590, 36590}));
  EXPECT_FALSE(TMF_Medals_In_Order(36590, {36589, 44000, 55000}));
  EXPECT_FALSE(TMF_Medals_In_Order(36590, {44001, 44000, 55000}));
  EXPECT_FALSE(TMF_Medals_In_Order(36590, {39000, 55001, 55000}));
  // No medal can be "none", and no medals follow an author time of none.
  EXPECT_FALSE(TMF_Medals_In_Order(36590, {39000, 44000, None}));
  EXPECT_FALSE(TMF_Medals_In_Order(None, {39000, 44000, 55000}));
}

TEST(Medal_Targets, The_Suggestion_Rounds_Each_Product_Up_To_A_Whole_Second)
{
  // Real maps' own medals for their author times.
  EXPECT_EQ(TMF_Suggested_Medal_Times(36590), (TTMF_Medal_Targets{39000, 44000, 55000}));
  // 53520 x 1.06 = 56731.2, x 1.2 = 64224 and x 1.5 = 80280, each then raised to the next full
  // second.
  EXPECT_EQ(TMF_Suggested_Medal_Times(53520), (TTMF_Medal_Targets{57000, 65000, 81000}));
  EXPECT_EQ(TMF_Suggested_Medal_Times(8810), (TTMF_Medal_Targets{10000, 11000, 14000}));
  // A product that is a whole second already stays: 50000 x 1.06 = 53000, x 1.2 = 60000, x 1.5 = 75000.
  EXPECT_EQ(TMF_Suggested_Medal_Times(50000), (TTMF_Medal_Targets{53000, 60000, 75000}));
  EXPECT_EQ(TMF_Suggested_Medal_Times(0), (TTMF_Medal_Targets{0, 0, 0}));
  EXPECT_EQ(TMF_Suggested_Medal_Times(1), (TTMF_Medal_Targets{1000, 1000, 1000}));
  EXPECT_EQ(TMF_Suggested_Medal_Times(None), std::nullopt);
  // Bronze past what 32 bits hold.
  EXPECT_EQ(TMF_Suggested_Medal_Times(3000000000u), std::nullopt);
  // What is suggested is always in order.
  for (const std::uint32_t Author : {1u, 999u, 1000u, 24540u, 277480u, 2863311000u})
  {
    // For 2863311000 the bronze product is 4294966500, which rounds up to 4294967000 and still
    // fits below the none value.
    const std::optional<TTMF_Medal_Targets> Medals = TMF_Suggested_Medal_Times(Author);
    ASSERT_TRUE(Medals) << Author;
    EXPECT_TRUE(TMF_Medals_In_Order(Author, *Medals)) << Author;
  }
}
}
