// The whist model: for one table row and the player's answers, MO(n+1),
// the break-even whist coefficient Kвист, the check value and p'(n+2) of
// responsible and half-responsible whist; then the bounds on Kвист and
// MO(n). Every statement stores its result in single precision before the
// next one reads it, and reports an arithmetic fault when it has finished.
#pragma once

#include <array>
#include <cassert>

#include "support/arith.h"

namespace vist {

inline constexpr int contract_rows = 4;  // contracts 7 to 10

// One element per contract row, indexed by row 1 to 4; 0 until assigned.
class RowArray {
 public:
  Single& operator[](int row) {
    assert(row >= 1 && row <= contract_rows);
    return elements_[static_cast<std::size_t>(row - 1)];
  }
  const Single& operator[](int row) const {
    assert(row >= 1 && row <= contract_rows);
    return elements_[static_cast<std::size_t>(row - 1)];
  }

 private:
  std::array<Single, contract_rows> elements_{};
};

class WhistModel {
 public:
  // The answers, kkk after its default.
  Single p_n, p_n2, kkk;

  // The table figures of each row, t1 to t11 (see `table_figure`).
  RowArray t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11;

  Single q;
  Single sw_a, sw_b, sw_c, sw_d;

  RowArray mo_n1_resp, mo_n1_half;
  RowArray k_whist_resp, k_whist_half;
  RowArray p_check_resp, p_check_half;
  RowArray p_n2_prime_resp, p_n2_prime_half;
  RowArray mo_n_resp, mo_n_half;

  static constexpr int figures_per_row = 11;
  // t1 .. t11 by their number 1 to 11.
  RowArray& table_figure(int number);

  // q := p_n2 / ((1 - kkk) - p_n2). Raises at `place` on a zero divisor.
  void compute_q(Arith& arith, Place place);
  // The row switches of `row`; row 4 also sets q to 0.
  void set_row_switches(int row, Arith& arith);
  // The eight statements of the row, responsible variant first.
  void evaluate_row(int row, Arith& arith);
  // Three corrections of the responsible variant, then the half-responsible.
  void apply_bound_corrections(int row, Arith& arith);
  // An MO(n) still 0 takes MO(n+1), in both variants.
  void apply_mo_n_fallback(int row);
  // End of a pass: the contract row has no MO(n) again.
  void reset_contract_mo_n(int contract_row);

  enum class Whist { responsible, half_responsible };
  // The divisors of `row` as evaluate_row forms them, from the table
  // figures and the q of now: Kвист's, (t5 + t4) - (q * w + b) / (q + 1),
  // and the check value's, t4 - b (b t2 or t7, w t10 or t11). A check of
  // table files looks for the ones that are 0 whatever the answers are.
  Ext k_whist_divisor(int row, Whist whist, Arith& arith);
  Ext p_check_divisor(int row, Whist whist);

 private:
  struct Variant;
  Variant responsible();
  Variant half_responsible();
  Variant variant(Whist whist);
  void evaluate_variant(int row, const Variant& v, Arith& arith);
  Ext k_whist_divisor(int row, const Variant& v, Arith& arith) const;
  Ext p_check_divisor(int row, const Variant& v) const;
  void correct_variant(int row, const Variant& v, Arith& arith);
  Ext mo_n1_formula(int row, const RowArray& added_figure) const;
};

}  // namespace vist
