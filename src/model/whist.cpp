#include "model/whist.h"

namespace vist {

// The figures and arrays of one variant of the model. The responsible
// variant adds t8 to t1 in MO(n+1), pairs t2 with t4 and weights t10 by q;
// the half-responsible one uses t9, t7 and t11.
struct WhistModel::Variant {
  const RowArray& added;     // t8 or t9
  const RowArray& base;      // t2 or t7
  const RowArray& weighted;  // t10 or t11
  RowArray& mo_n1;
  RowArray& k_whist;
  RowArray& p_check;
  RowArray& p_n2_prime;
  RowArray& mo_n;
  Place mo_n1_place, k_whist_place, p_check_place, p_n2_prime_place;
  Place upper_bound_place, lower_bound_place, first_row_place;
};

WhistModel::Variant WhistModel::responsible() {
  return {t8, t2, t10, mo_n1_resp, k_whist_resp, p_check_resp, p_n2_prime_resp, mo_n_resp,
          Place::mo_n1_resp, Place::k_whist_resp, Place::p_check_resp, Place::p_n2_prime_resp,
          Place::upper_bound_resp, Place::lower_bound_resp, Place::first_row_resp};
}

WhistModel::Variant WhistModel::half_responsible() {
  return {t9, t7, t11, mo_n1_half, k_whist_half, p_check_half, p_n2_prime_half, mo_n_half,
          Place::mo_n1_half, Place::k_whist_half, Place::p_check_half, Place::p_n2_prime_half,
          Place::upper_bound_half, Place::lower_bound_half, Place::first_row_half};
}

WhistModel::Variant WhistModel::variant(Whist whist) {
  return whist == Whist::responsible ? responsible() : half_responsible();
}

RowArray& WhistModel::table_figure(int number) {
  static constexpr std::array<RowArray WhistModel::*, figures_per_row> figures{
      &WhistModel::t1, &WhistModel::t2, &WhistModel::t3, &WhistModel::t4,  &WhistModel::t5, &WhistModel::t6,
      &WhistModel::t7, &WhistModel::t8, &WhistModel::t9, &WhistModel::t10, &WhistModel::t11};
  assert(number >= 1 && number <= figures_per_row);
  return this->*figures[static_cast<std::size_t>(number - 1)];
}

void WhistModel::compute_q(Arith& arith, Place place) {
  q = arith.store(arith.divide(p_n2, (1 - kkk) - p_n2));
  arith.check_statement_end(place);
}

void WhistModel::set_row_switches(int row, Arith& arith) {
  struct Switches {
    float a, b, c, d;
  };
  static constexpr std::array<Switches, contract_rows> table{{
      {1, 1, 0, 0},  // contract 7
      {1, 1, 0, 0},  // contract 8
      {1, 0, 1, 0},  // contract 9
      {0, 0, 1, 1},  // contract 10
  }};
  const Switches& s = table[static_cast<std::size_t>(row - 1)];
  sw_a = Single::exactly(s.a);
  sw_b = Single::exactly(s.b);
  sw_c = Single::exactly(s.c);
  sw_d = Single::exactly(s.d);
  if (row == 4) q = Single();
  arith.check_statement_end(Place::row_switches);
}

// One formula serves all four rows; the switches drop the terms a row lacks.
// The five terms are added from left to right.
Ext WhistModel::mo_n1_formula(int row, const RowArray& added) const {
  const Ext term1 = (p_n2 * (added[row] + t1[row])) * sw_b;
  const Ext term2 = ((1 - kkk) * t6[row]) * (sw_c - sw_d);
  const Ext term3 = (((1 - p_n) - sw_a * p_n2) * t1[row]) * (sw_d + sw_b);
  const Ext term4 = ((kkk - p_n) * t1[row]) * (sw_c - sw_d);
  const Ext term5 = p_n * t3[row];
  return (((term1 + term2) + term3) + term4) + term5;
}

void WhistModel::evaluate_row(int row, Arith& arith) {
  const Variant resp = responsible();
  const Variant half = half_responsible();
  resp.mo_n1[row] = arith.store(mo_n1_formula(row, resp.added));
  arith.check_statement_end(resp.mo_n1_place);
  half.mo_n1[row] = arith.store(mo_n1_formula(row, half.added));
  arith.check_statement_end(half.mo_n1_place);
  evaluate_variant(row, resp, arith);
  evaluate_variant(row, half, arith);
}

// Inline: evaluate_variant is the hot path, the table check the other caller.
VIST_EXT_INLINE Ext WhistModel::k_whist_divisor(int row, const Variant& v, Arith& arith) const {
  return (t5[row] + t4[row]) - arith.divide(q * v.weighted[row] + v.base[row], q + 1);
}

VIST_EXT_INLINE Ext WhistModel::p_check_divisor(int row, const Variant& v) const {
  return t4[row] - v.base[row];
}

// Kвист, the check value and p'(n+2) of one variant, from its stored MO(n+1).
void WhistModel::evaluate_variant(int row, const Variant& v, Arith& arith) {
  const Single b = v.base[row];
  const Single w = v.weighted[row];
  const Single t4r = t4[row];
  const Single t5r = t5[row];

  {
    const Ext divisor = k_whist_divisor(row, v, arith);
    const Ext numerator =
        ((arith.divide((kkk * (b - w)) * q, q + 1) + (t5r + t4r)) + p_n * (t4r - b)) -
        v.mo_n1[row];
    v.k_whist[row] = arith.store(arith.divide(numerator, divisor));
    arith.check_statement_end(v.k_whist_place);
  }

  const Single k = v.k_whist[row];
  {
    const Ext x = v.mo_n1[row] - (1 - k) * (t5r + t4r);
    const Ext y = ((kkk * q) + k) * b + (q * w) * (k - kkk);
    v.p_check[row] = arith.store(arith.divide(x - arith.divide(y, q + 1), p_check_divisor(row, v)));
    arith.check_statement_end(v.p_check_place);
  }

  v.p_n2_prime[row] = arith.store(arith.divide(q * (k - kkk), q + 1));
  if (v.p_n2_prime[row] < 0) v.p_n2_prime[row] = Single();
  arith.check_statement_end(v.p_n2_prime_place);
}


Ext WhistModel::k_whist_divisor(int row, Whist whist, Arith& arith) {
  return k_whist_divisor(row, variant(whist), arith);
}

Ext WhistModel::p_check_divisor(int row, Whist whist) {
  return p_check_divisor(row, variant(whist));
}

void WhistModel::apply_bound_corrections(int row, Arith& arith) {
  correct_variant(row, responsible(), arith);
  correct_variant(row, half_responsible(), arith);
}

// Each condition reads the values stored at that moment, so a later
// correction sees what an earlier one wrote.
void WhistModel::correct_variant(int row, const Variant& v, Arith& arith) {
  Single& k = v.k_whist[row];
  Single& p_prime = v.p_n2_prime[row];
  Single& m = v.mo_n[row];
  const Single b = v.base[row];
  const Single w = v.weighted[row];
  const Single t4r = t4[row];
  const Single t5r = t5[row];

  if (1 <= k) {  // upper bound
    k = Single::exactly(1);
    p_prime = p_n2;
    m = arith.store((p_n2 * w + ((1 - p_n) - p_n2) * b) + p_n * t4r);
  }
  arith.check_statement_end(v.upper_bound_place);

  if ((1 < row && kkk > k) || 0 > k) {  // lower bound
    k = kkk;
    p_prime = Single();
    m = arith.store(((1 - kkk) * (t5r + t4r) + (kkk - p_n) * b) + p_n * t4r);
  }
  arith.check_statement_end(v.lower_bound_place);

  if (row == 1 && kkk > k && p_n < k) {  // first row: k stays
    p_prime = Single();
    m = arith.store(((1 - k) * (t5r + t4r) + (k - p_n) * b) + p_n * t4r);
  }
  arith.check_statement_end(v.first_row_place);
}

void WhistModel::apply_mo_n_fallback(int row) {
  if (mo_n_resp[row] == 0) mo_n_resp[row] = mo_n1_resp[row];
  if (mo_n_half[row] == 0) mo_n_half[row] = mo_n1_half[row];
}

void WhistModel::reset_contract_mo_n(int contract_row) {
  mo_n_resp[contract_row] = Single();
  mo_n_half[contract_row] = Single();
}

}  // namespace vist
