/*
 * Checks the whist model's arithmetic against worked figures. The fixture loads the same eleven
 * figures into rows 1 to 4 and computes q; a test then changes a row if it needs to, evaluates it,
 * and may apply the bound corrections and the MO(n) fallback, in that order. Results stay in the
 * model from one step to the next, so q and an earlier MO(n) can affect a later evaluation. The
 * last tests cover divisions by zero, which raise error 11 with the place of the failing
 * statement.
 */
#include "model/whist.h"

#include <gtest/gtest.h>

#include <array>

namespace vist {
namespace {

using Figures = std::array<float, 11>;

// p(n) 0.25, p(n+2) 0.25, KKK 0.5: q = 0.25 / (0.5 - 0.25) = 1.
constexpr Figures worked_row{2, 1, 2, 0, 4, 0, 1, 0, 2, 3, 3};

class WhistModelTest : public ::testing::Test {
 protected:
  // Also called directly by ZeroDivisorsRaiseElevenAfterTheirStatement, so it must rebuild
  // everything: a new model and a cleared arith keep one case's error and results out of the next.
  // The three probabilities have to be stored before compute_q reads them.
  void SetUp() override {
    arith.clear();
    m = WhistModel();
    m.p_n = arith.store(0.25);
    m.p_n2 = arith.store(0.25);
    m.kkk = arith.store(0.5);
    for (int row = 1; row <= 4; ++row) set_row(row, worked_row);
    m.compute_q(arith, Place::compute_q);
  }

  // Table figures count from 1 and the array from 0, so figures[5] is t6 and figures[7] is t8.
  void set_row(int row, const Figures& figures) {
    for (int n = 1; n <= 11; ++n) {
      m.table_figure(n)[row] = arith.store(figures[static_cast<std::size_t>(n - 1)]);
    }
  }

  // The switches must be set for this very row first, since rows treat the same figures
  // differently.
  void evaluate(int row) {
    m.set_row_switches(row, arith);
    m.evaluate_row(row, arith);
  }

  // The fallback comes last because it judges the MO(n) the corrections leave: a zero there is
  // replaced by MO(n+1).
  void evaluate_and_correct(int row) {
    evaluate(row);
    m.apply_bound_corrections(row, arith);
    m.apply_mo_n_fallback(row);
  }

  // The error number and place a statement of the row raised, or 0.
  std::pair<int, Place> error_of(int row) {
    try {
      evaluate(row);
    } catch (const RuntimeError& e) {
      return {e.number(), e.place().value_or(Place{})};
    }
    return {0, Place{}};
  }

  Arith arith;
  WhistModel m;
};

TEST_F(WhistModelTest, QOfTheWorkedExampleIsOne) { EXPECT_EQ(m.q.value(), 1.0F); }

TEST_F(WhistModelTest, RowsOneAndTwoOfTheWorkedExample) {
  for (int row : {1, 2}) {
    evaluate(row);
    EXPECT_EQ(m.mo_n1_resp[row].value(), 2.0F);
    EXPECT_EQ(m.k_whist_resp[row].value(), 0.625F);
    EXPECT_EQ(m.p_check_resp[row].value(), 0.25F);
    EXPECT_EQ(m.p_n2_prime_resp[row].value(), 0.0625F);
    // The variants differ through t8 and t9: t8 = 0 leaves MO(n+1) at 2, while a quarter of t9 = 2
    // makes it 2.5 and lowers the coefficient from 0.625 to 0.375.
    EXPECT_EQ(m.mo_n1_half[row].value(), 2.5F);
    EXPECT_EQ(m.k_whist_half[row].value(), 0.375F);
    EXPECT_EQ(m.p_check_half[row].value(), 0.25F);
    EXPECT_EQ(m.p_n2_prime_half[row].value(), 0.0F);  // -0.0625 replaced by 0
  }
}

// With t6 serving both variants, their results must agree here, unlike in rows 1 and 2, where t8 =
// 0 and t9 = 2 separate them.
TEST_F(WhistModelTest, RowThreeUsesT6AndNotT8OrT9) {
  evaluate(3);
  for (const RowArray* mo : {&m.mo_n1_resp, &m.mo_n1_half}) EXPECT_EQ((*mo)[3].value(), 1.0F);
  EXPECT_EQ(m.k_whist_resp[3].value(), 1.125F);
  EXPECT_EQ(m.k_whist_half[3].value(), 1.125F);
  EXPECT_EQ(m.p_check_resp[3].value(), 0.25F);
  EXPECT_EQ(m.p_n2_prime_resp[3].value(), 0.3125F);
  EXPECT_EQ(m.p_n2_prime_half[3].value(), 0.3125F);
}

TEST_F(WhistModelTest, RowFourChecksFromTheRoundedCoefficient) {
  evaluate(4);
  // Evaluating row 4 leaves q at 0 in the model itself, so any other row evaluated afterwards
  // needs compute_q first.
  EXPECT_EQ(m.q.value(), 0.0F);
  EXPECT_EQ(m.mo_n1_resp[4].value(), 2.0F);
  EXPECT_EQ(m.mo_n1_half[4].value(), 2.0F);
  EXPECT_EQ(static_cast<double>(m.k_whist_resp[4].value()), 0.5833333134651184);
  // The exact coefficient is 7/12. Stored as a single it is slightly low, and the check worked
  // from that stored value misses 0.25 in the eighth decimal; an unrounded coefficient would not
  // reproduce this figure.
  EXPECT_EQ(static_cast<double>(m.p_check_resp[4].value()), 0.2500000596046448);
  EXPECT_EQ(static_cast<double>(m.p_check_half[4].value()), 0.2500000596046448);
  EXPECT_EQ(m.p_n2_prime_resp[4].value(), 0.0F);
  // compute_q brings q back for the next pass.
  m.compute_q(arith, Place::compute_q_again);
  EXPECT_EQ(m.q.value(), 1.0F);
}

TEST_F(WhistModelTest, BoundCorrectionsOfTheWorkedExample) {
  struct Expected {
    int row;
    float k_resp, p_prime_resp, mo_n_resp;
    float k_half, p_prime_half, mo_n_half;
  };
  const Expected cases[] = {
      {1, 0.625F, 0.0625F, 2.0F, 0.375F, 0.0F, 2.625F},  // none; first-row correction
      {2, 0.625F, 0.0625F, 2.0F, 0.5F, 0.0F, 2.25F},     // none; lower bound
      {3, 1.0F, 0.25F, 1.25F, 1.0F, 0.25F, 1.25F},       // upper bound in both
      {4, 0.5833333134651184F, 0.0F, 2.0F, 0.5833333134651184F, 0.0F, 2.0F},  // fallback
  };
  // Row 4 has to stay last: it sets q to 0, and the figures expected of the other rows are for q =
  // 1.
  for (const Expected& e : cases) {
    evaluate_and_correct(e.row);
    SCOPED_TRACE(e.row);
    EXPECT_EQ(m.k_whist_resp[e.row].value(), e.k_resp);
    EXPECT_EQ(m.p_n2_prime_resp[e.row].value(), e.p_prime_resp);
    EXPECT_EQ(m.mo_n_resp[e.row].value(), e.mo_n_resp);
    EXPECT_EQ(m.k_whist_half[e.row].value(), e.k_half);
    EXPECT_EQ(m.p_n2_prime_half[e.row].value(), e.p_prime_half);
    EXPECT_EQ(m.mo_n_half[e.row].value(), e.mo_n_half);
  }
}

// Each unit of t8 takes 0.125 off the row 1 coefficient, which starts at 0.625: t8 = 8 gives
// -0.375 and is raised to 0.5, while t8 = 4 gives 0.125, which stays, so MO(n) becomes MO(n+1) =
// 3.
TEST_F(WhistModelTest, FirstRowVariationsOfT8) {
  struct Case {
    float t8, mo_n1, k, p_prime, mo_n;
  };
  const Case cases[] = {
      {8, 4, 0.5F, 0, 2.25F},    // k0 -0.375 < 0: lower bound acts in row 1 too
      {4, 3, 0.125F, 0, 3},      // k0 below p(n): no correction, fallback
  };
  for (const Case& c : cases) {
    Figures figures = worked_row;
    figures[7] = c.t8;
    set_row(1, figures);
    evaluate_and_correct(1);
    SCOPED_TRACE(c.t8);
    EXPECT_EQ(m.mo_n1_resp[1].value(), c.mo_n1);
    EXPECT_EQ(m.k_whist_resp[1].value(), c.k);
    EXPECT_EQ(m.p_n2_prime_resp[1].value(), c.p_prime);
    EXPECT_EQ(m.mo_n_resp[1].value(), c.mo_n);
    // t8 is the responsible variant's alone.
    EXPECT_EQ(m.k_whist_half[1].value(), 0.375F);
    EXPECT_EQ(m.mo_n_half[1].value(), 2.625F);
    // The model is shared by both cases, and the fallback fills only an MO(n) of zero. Without
    // clearing, the 2.25 of the first case would still stand in the second.
    m.mo_n_resp[1] = Single();
    m.mo_n_half[1] = Single();
  }
}

// Here the upper bound cuts the coefficient from 1.25 to 1 and the corrected MO(n) comes out as a
// true 0. The fallback cannot tell that from a value never set, so it puts -1 in its place.
TEST_F(WhistModelTest, AnMoNOfExactlyZeroIsReplacedByMoN1) {
  set_row(1, {0, -1, 0, 2, 1.5F, 0, -1, -4, -4, 0, 0});
  evaluate(1);
  EXPECT_EQ(m.mo_n1_resp[1].value(), -1.0F);
  EXPECT_EQ(m.k_whist_resp[1].value(), 1.25F);
  m.apply_bound_corrections(1, arith);
  EXPECT_EQ(m.k_whist_resp[1].value(), 1.0F);
  EXPECT_EQ(m.p_n2_prime_resp[1].value(), 0.25F);
  EXPECT_EQ(m.mo_n_resp[1].value(), 0.0F);
  m.apply_mo_n_fallback(1);
  EXPECT_EQ(m.mo_n_resp[1].value(), -1.0F);
}

TEST_F(WhistModelTest, ContractRowResetLetsTheNextPassRebuildMoN) {
  // Four-player pass: row 3 gets MO(n) 1.25 from the upper bound.
  evaluate_and_correct(3);
  EXPECT_EQ(m.mo_n_resp[3].value(), 1.25F);
  m.reset_contract_mo_n(3);
  // Three-player pass: t6 1.5 in row 3; no correction acts, and only
  // because of the reset does the fallback give MO(n+1).
  Figures figures = worked_row;
  figures[5] = 1.5F;
  set_row(3, figures);
  evaluate_and_correct(3);
  EXPECT_EQ(m.mo_n1_resp[3].value(), 1.75F);
  EXPECT_EQ(m.k_whist_resp[3].value(), 0.75F);
  EXPECT_EQ(m.p_n2_prime_resp[3].value(), 0.125F);
  EXPECT_EQ(m.mo_n_resp[3].value(), 1.75F);
  EXPECT_EQ(m.mo_n_half[3].value(), 1.75F);
}

// The non-zero 1.25 in row 3 would keep the fallback from acting in a later pass; only a reset of
// that same row clears it.
TEST_F(WhistModelTest, WithoutTheResetAStaleMoNWouldSurvive) {
  evaluate_and_correct(3);
  m.reset_contract_mo_n(1);  // another row's reset leaves row 3 alone
  EXPECT_EQ(m.mo_n_resp[3].value(), 1.25F);
}

TEST_F(WhistModelTest, ZeroDivisorsRaiseElevenAfterTheirStatement) {
  struct Case {
    const char* what;
    int row;
    Figures figures;
    Place place;
  };
  // The responsible variant divides with t2 where the half variant has t7, so each pair of cases
  // zeroes one variant's divisor and leaves the other's alone. Reaching the half variant's place
  // also shows that the responsible statements before it went through.
  const Case cases[] = {
      {"t4 = t2", 1, {2, 1, 2, 1, 4, 0, 1, 0, 2, 3, 3}, Place::p_check_resp},
      {"t4 = t7", 1, {2, 1, 2, 2, 4, 0, 2, 0, 2, 3, 3}, Place::p_check_half},
      {"D = 0 at row 4", 4, {2, 4, 2, 0, 4, 0, 1, 0, 2, 3, 3}, Place::k_whist_resp},
      {"D of the half variant", 4, {2, 1, 2, 0, 4, 0, 4, 0, 2, 3, 3}, Place::k_whist_half},
  };
  for (const Case& c : cases) {
    SetUp();
    set_row(c.row, c.figures);
    const auto [number, place] = error_of(c.row);
    EXPECT_EQ(number, 11) << c.what;
    EXPECT_EQ(place, c.place) << c.what;
  }
  // The statement before the failing one has stored its result.
  SetUp();
  // After a fresh SetUp, a non-zero coefficient can only come from this evaluation, which stored
  // it before the division for p_check_resp failed.
  set_row(1, cases[0].figures);
  error_of(1);
  EXPECT_NE(m.k_whist_resp[1].value(), 0.0F);
}

TEST(WhistModelQ, ZeroDivisorOfQ) {
  struct Case {
    float p_n2, kkk;
    int error;
  };
  // 0.5/0.5 and 0.7/0.3 cancel exactly in single precision; 0.8/0.2 does not.
  for (const Case& c : {Case{0.5F, 0.5F, 11}, Case{0.7F, 0.3F, 11}, Case{0.8F, 0.2F, 0}}) {
    Arith arith;
    WhistModel m;
    m.p_n2 = arith.store(c.p_n2);
    m.kkk = arith.store(c.kkk);
    int error = 0;
    try {
      m.compute_q(arith, Place::compute_q);
    } catch (const RuntimeError& e) {
      error = e.number();
      EXPECT_EQ(e.place(), Place::compute_q);
    }
    EXPECT_EQ(error, c.error) << c.p_n2 << " " << c.kkk;
    if (c.error == 0) {
      // The divisor is 1 - KKK - p(n+2). 0.2F is a little above 0.2 and 0.8F a little above 0.8,
      // so it is about -1.49e-8 and q about -5.37e7. Rounding 1 - KKK to single on the way would
      // give exactly 0.8F, and error 11 instead.
      EXPECT_NEAR(m.q.value(), -5.37e7, 0.01e7);
    }
  }
}

TEST(WhistModelQ, KkkOneMakesQMinusOneAndTheFirstCoefficientDivideByZero) {
  Arith arith;
  WhistModel m;
  m.p_n2 = arith.store(0.25);
  m.kkk = arith.store(1.0);
  for (int n = 1; n <= 11; ++n) m.table_figure(n)[1] = arith.store(worked_row[static_cast<std::size_t>(n - 1)]);
  m.compute_q(arith, Place::compute_q);
  // 0.25 / (1 - 1 - 0.25) is -1, so compute_q itself succeeds and the error appears only when the
  // row is evaluated.
  EXPECT_EQ(m.q.value(), -1.0F);
  m.set_row_switches(1, arith);
  try {
    m.evaluate_row(1, arith);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 11);
    EXPECT_EQ(e.place(), Place::k_whist_resp);
  }
}

}  // namespace
}  // namespace vist
