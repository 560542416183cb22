// The extended type against GNU MPFR and, where long double is the x87's
// own type, against the x87 unit: chains of one to five operations on
// random and hard operands, every result compared on all 80 bits and after
// the store to single. MPFR works at 64 bits with the x87's exponent range
// and its subnormals, rounding to nearest; it has no NaN payloads, so with
// it a NaN is compared as a NaN only.
//
// As a control, the same chains in double precision are compared with the
// x87 too: they must differ, or the comparison could not tell a wrong type.
//
//   vist_ext_differential [--chains N] [--seed S] [--threads T]
//
// N is a count of at least 10000, in digits with an optional k (thousands)
// or M (millions): "--chains 60M". Fixed seed, fixed work: the chains are
// split into blocks of their own seeds, so the result does not depend on
// the number of threads. Exit status 0 when everything agreed, 1 when
// something did not, 2 for a command line it does not take.
// <cstdint> first: it makes MPFR declare its intmax_t functions.
#include <cstdint>

#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/arith.h"
#include "support/ext.h"
#include "support/ext_operands.h"
#include "support/ext_testing.h"

namespace {

using vist::Ext;
using vist::X87Bits;
using vist::testing::apply;
using vist::testing::Op;
using vist::testing::op_signs;


// --- MPFR as the x87 with 64-bit precision -----------------------------------

// The x87's range: the smallest subnormal is 2^-16445 = 0.5 x 2^-16444, the
// largest value below 2^16384 (MPFR counts from 0.5: x = 0.m x 2^e).
constexpr mpfr_exp_t kX87Emin = -16444;
constexpr mpfr_exp_t kX87Emax = 16384;

class Mpfr {
 public:
  // The exponent range is per thread (MPFR built thread-safe).
  Mpfr() {
    mpfr_set_emin(kX87Emin);
    mpfr_set_emax(kX87Emax);
    mpfr_inits2(64, a_, b_, r_, scaled_, nullptr);
    mpfr_init2(single_, 24);
  }
  ~Mpfr() { mpfr_clears(a_, b_, r_, single_, scaled_, nullptr); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;

  // The x87 result of a op b and its store to single, from exact inputs.
  void compute(Op op, Ext a, Ext b, X87Bits& result, std::uint32_t& single, bool& nan) {
    load(a_, a);
    load(b_, b);
    int ternary = 0;
    switch (op) {
      case Op::add:
        ternary = mpfr_add(r_, a_, b_, MPFR_RNDN);
        break;
      case Op::subtract:
        ternary = mpfr_sub(r_, a_, b_, MPFR_RNDN);
        break;
      case Op::multiply:
        ternary = mpfr_mul(r_, a_, b_, MPFR_RNDN);
        break;
      case Op::divide:
        ternary = mpfr_div(r_, a_, b_, MPFR_RNDN);
        break;
    }
    mpfr_subnormalize(r_, ternary, MPFR_RNDN);
    nan = mpfr_nan_p(r_) != 0;
    result = bits_of(r_);
    single = single_of(r_);
  }

 private:
  // x rounded once to single, to nearest even: 24 bits in the normal range,
  // whole multiples of 2^-149 below it, infinity from 2^128 up.
  std::uint32_t single_of(const mpfr_t x) {
    const std::uint32_t sign = mpfr_signbit(x) != 0 ? 0x8000'0000U : 0;
    if (mpfr_nan_p(x) != 0) return 0x7FC0'0000U;  // compared as a NaN only
    if (mpfr_inf_p(x) != 0) return sign | 0x7F80'0000U;
    if (mpfr_zero_p(x) != 0) return sign;
    if (mpfr_get_exp(x) - 1 >= -126) {
      mpfr_set(single_, x, MPFR_RNDN);
      if (mpfr_get_exp(single_) - 1 > 127) return sign | 0x7F80'0000U;
      return std::bit_cast<std::uint32_t>(mpfr_get_flt(single_, MPFR_RNDN));
    }
    // Below the normal range: the whole number of units of 2^-149, to
    // nearest even, is the single's fraction field (2^23 is the smallest normal).
    mpfr_abs(scaled_, x, MPFR_RNDN);
    mpfr_mul_2si(scaled_, scaled_, 149, MPFR_RNDN);
    mpfr_rint(scaled_, scaled_, MPFR_RNDN);
    return sign | static_cast<std::uint32_t>(mpfr_get_uj(scaled_, MPFR_RNDN));
  }

  static void load(mpfr_t x, Ext value) {
    const X87Bits b = value.bits();
    const bool negative = (b.sign_exponent & 0x8000) != 0;
    const int biased = b.sign_exponent & 0x7FFF;
    if (value.is_nan()) {
      mpfr_set_nan(x);
    } else if (value.is_infinite()) {
      mpfr_set_inf(x, negative ? -1 : 1);
    } else if (value.is_zero()) {
      mpfr_set_zero(x, negative ? -1 : 1);
    } else {
      // significand x 2^(biased - 16383 - 63), a subnormal scaled as biased 1.
      const long exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
      mpfr_set_uj_2exp(x, b.significand, exponent, MPFR_RNDN);  // exact
      if (negative) mpfr_neg(x, x, MPFR_RNDN);
    }
  }

  X87Bits bits_of(const mpfr_t x) {
    const std::uint16_t sign = mpfr_signbit(x) != 0 ? 0x8000 : 0;
    if (mpfr_nan_p(x) != 0) return {0x7FFF, 0};  // compared as a NaN only
    if (mpfr_inf_p(x) != 0) return {static_cast<std::uint16_t>(sign | 0x7FFF), std::uint64_t{1} << 63};
    if (mpfr_zero_p(x) != 0) return {sign, 0};
    // x = 0.m x 2^e with 64 bits of m: the x87's exponent is e - 1.
    const mpfr_exp_t e = mpfr_get_exp(x);
    mpfr_abs(scaled_, x, MPFR_RNDN);
    mpfr_set_exp(scaled_, 64);
    const std::uint64_t significand = mpfr_get_uj(scaled_, MPFR_RNDN);
    const long biased = e - 1 + 16383;
    if (biased >= 1) {
      return {static_cast<std::uint16_t>(sign | biased), significand};
    }
    return {sign, significand >> (1 - biased)};
  }

  mpfr_t a_, b_, r_, single_, scaled_;
};

// --- The chains ------------------------------------------------------------------

struct Tally {
  std::uint64_t chains = 0;
  std::uint64_t operations = 0;
  std::uint64_t against_mpfr = 0;     // mismatches
  std::uint64_t against_x87 = 0;      // mismatches
  std::uint64_t double_against_x87 = 0;  // chains where double differed (the control)
  std::uint64_t hard = 0;             // operations from the hard cases
  void add(const Tally& t) {
    chains += t.chains;
    operations += t.operations;
    against_mpfr += t.against_mpfr;
    against_x87 += t.against_x87;
    double_against_x87 += t.double_against_x87;
    hard += t.hard;
  }
};

std::mutex report_lock;
std::atomic<int> reports{0};

void report(const char* oracle, Op op, Ext a, Ext b, Ext got, const std::string& want) {
  if (reports.fetch_add(1) >= 20) return;
  const std::lock_guard<std::mutex> lock(report_lock);
  std::fprintf(stderr, "MISMATCH against %s: %s %s %s = %s (single %08x), %s gives %s\n", oracle,
               to_string(a).c_str(), op_signs[static_cast<int>(op)], to_string(b).c_str(),
               to_string(got).c_str(), std::bit_cast<std::uint32_t>(got.to_float()), oracle,
               want.c_str());
}

// Operands that make the rounding hard, as pairs for one operation.
class HardCases {
 public:
  explicit HardCases(vist::testing::OperandSource& source) : source_(source) {}

  // a and b, and the operation, for one of the hard kinds.
  void next(Ext& a, Ext& b, Op& op) {
    const int kind = source_.below(7);
    const std::uint64_t m = source_.bits() | (std::uint64_t{1} << 63);
    const int e = 16383 - 20 + source_.below(40);
    const std::uint16_t sign = source_.below(2) == 0 ? 0 : 0x8000;
    a = Ext::from_bits({static_cast<std::uint16_t>(sign | e), m}).value();
    switch (kind) {
      case 0: {  // a sum exactly half a unit from a 64-bit value, or just off it
        // Half a unit of a is 2^63 at e - 64; a unit of its own below it,
        // 2^63 - 1 there, is 2^64 - 2 one place further down.
        const int off = source_.below(3) - 1;
        const std::uint16_t b_sign = source_.below(2) == 0 ? sign : (sign ^ 0x8000);
        const X87Bits half = off < 0 ? X87Bits{static_cast<std::uint16_t>(b_sign | (e - 65)), ~std::uint64_t{0} - 1}
                                     : X87Bits{static_cast<std::uint16_t>(b_sign | (e - 64)),
                                               (std::uint64_t{1} << 63) + static_cast<std::uint64_t>(off)};
        b = Ext::from_bits(half).value();
        op = Op::add;
        break;
      }
      case 1: {  // products of 65 or 66 bits: ties and near-ties at 64
        const std::uint64_t x = (source_.bits() >> 31) | 1 | (std::uint64_t{1} << 32);  // 33 bits, odd
        const std::uint64_t y = (source_.bits() >> 31) | 1 | (std::uint64_t{1} << 32);
        a = Ext::from_bits({static_cast<std::uint16_t>(sign | e), x << 31}).value();
        b = Ext::from_bits({static_cast<std::uint16_t>(16383 + source_.below(8)), y << 31}).value();
        op = Op::multiply;
        break;
      }
      case 2: {  // products of two doubles: 106 bits, which double cannot keep
        a = Ext(std::bit_cast<double>((source_.bits() & 0x800F'FFFF'FFFF'FFFFULL) |
                                      0x3FF0'0000'0000'0000ULL));
        b = Ext(std::bit_cast<double>((source_.bits() & 0x800F'FFFF'FFFF'FFFFULL) |
                                      (0x3F00'0000'0000'0000ULL + (source_.bits() % 0x200) * (std::uint64_t{1} << 52))));
        op = source_.below(2) == 0 ? Op::multiply : Op::divide;
        break;
      }
      case 3: {  // results just above and below a single's rounding boundary
        const std::uint64_t boundary = (m & ~((std::uint64_t{1} << 40) - 1)) | (std::uint64_t{1} << 39);
        const int off = source_.below(7) - 3;
        const int biased = source_.below(3) == 0 ? 16383 - 126 - source_.below(24)  // subnormal
                           : source_.below(2) == 0 ? 16383 + 127                     // top
                                                   : e;
        a = Ext::from_bits({static_cast<std::uint16_t>(sign | biased),
                            boundary + static_cast<std::uint64_t>(off)}).value();
        // times one, or one plus or minus a unit of the last place
        const int factor = source_.below(3);
        b = factor == 0 ? Ext(1)
                        : Ext::from_bits({0x3FFF, factor == 1 ? (std::uint64_t{1} << 63) + 1 : ~std::uint64_t{0}}).value();
        op = factor == 2 && source_.below(2) == 0 ? Op::divide : Op::multiply;
        break;
      }
      case 4: {  // stores that overflow or just do not
        const float top = std::numeric_limits<float>::max();
        a = Ext(top) + Ext::from_bits({static_cast<std::uint16_t>(16383 + 103 - source_.below(3)),
                                       source_.bits() | (std::uint64_t{1} << 63)}).value();
        b = Ext::from_bits({0x3FFF, (std::uint64_t{1} << 63) + static_cast<std::uint64_t>(source_.below(3))}).value();
        op = source_.below(2) == 0 ? Op::multiply : Op::divide;
        break;
      }
      case 5: {  // two NaNs of a kind with the same significand, of opposite signs
        const std::uint64_t quiet = source_.below(2) == 0 ? std::uint64_t{1} << 62 : 0;
        const std::uint64_t payload = (m & ~(std::uint64_t{1} << 62)) | quiet | (quiet == 0 ? 1 : 0);
        const std::uint16_t first = source_.below(2) == 0 ? 0 : 0x8000;
        a = Ext::from_bits({static_cast<std::uint16_t>(first | 0x7FFF), payload}).value();
        b = Ext::from_bits({static_cast<std::uint16_t>((first ^ 0x8000) | 0x7FFF), payload}).value();
        op = static_cast<Op>(source_.below(4));
        break;
      }
      default: {  // cancellation: operands a few units apart
        const std::uint64_t n = m - static_cast<std::uint64_t>(source_.below(5));
        b = Ext::from_bits({static_cast<std::uint16_t>(sign | (e - source_.below(2))), n}).value();
        op = Op::subtract;
        break;
      }
    }
  }

 private:
  vist::testing::OperandSource& source_;
};

#if VIST_NATIVE_X87
#endif

// The fewest chains a pass may have: ten thousand give the control some
// sixty chains where double differs from the x87.
constexpr std::uint64_t kMinimumChains = 10'000;

// One block of chains from its own seed.
Tally run_block(std::uint64_t seed, std::uint64_t chains) {
  Tally tally;
  Mpfr mpfr;
  vist::testing::OperandSource source(seed);
  HardCases hard(source);
  for (std::uint64_t c = 0; c < chains; ++c) {
    ++tally.chains;
    Ext x = source.next();
    const int length = 1 + source.below(5);
#if VIST_NATIVE_X87
    bool double_differs = false;
    double x_double = static_cast<double>(vist::testing::to_native(x));
#endif
    for (int k = 0; k < length; ++k) {
      Ext a = x;
      Ext b;
      Op op;
      if (source.below(4) == 0) {
        hard.next(a, b, op);
        ++tally.hard;
      } else {
        b = source.below(8) == 0 ? x : source.next();
        op = static_cast<Op>(source.below(4));
      }
      ++tally.operations;
      const Ext got = apply(op, a, b);
      const std::uint32_t got_single = std::bit_cast<std::uint32_t>(got.to_float());

      // The store as the program does it: the single, or the fault.
      vist::Arith arith;
      const vist::Single stored = arith.store(got);
      const int fault = arith.pending_arith_error();
      const bool store_ok = fault == (got.is_nan() ? 5 : std::isinf(got.to_float()) ? 6 : 0) &&
                            (fault != 0 || stored.bits() == got_single);

      X87Bits want{};
      std::uint32_t want_single = 0;
      bool want_nan = false;
      mpfr.compute(op, a, b, want, want_single, want_nan);
      const bool float_nan = std::isnan(std::bit_cast<float>(got_single));
      const bool mpfr_agrees =
          want_nan ? got.is_nan() && float_nan
                   : got.bits() == want && got_single == want_single;
      if (!mpfr_agrees || !store_ok) {
        ++tally.against_mpfr;
        report("MPFR", op, a, b, got, want_nan ? "a NaN" : vist::testing::text_of(want));
      }

#if VIST_NATIVE_X87
      const long double native =
          apply<long double>(op, vist::testing::to_native(a), vist::testing::to_native(b));
      const X87Bits native_bits = vist::testing::native_bits(native);
      const auto native_single = std::bit_cast<std::uint32_t>(static_cast<float>(native));
      if (got.bits() != native_bits || got_single != native_single) {
        ++tally.against_x87;
        report("x87", op, a, b, got, vist::testing::text_of(native_bits));
      }
      // The control: the same chain step in double, from the chain's own
      // double value, against the x87 stored to single.
      const double d = apply<double>(op, x_double, static_cast<double>(vist::testing::to_native(b)));
      if (a.bits() == x.bits() && !std::isnan(d) &&
          std::bit_cast<std::uint32_t>(static_cast<float>(d)) != native_single) {
        double_differs = true;
      }
      x_double = static_cast<double>(native);
#endif
      x = got;
    }
#if VIST_NATIVE_X87
    if (double_differs) ++tally.double_against_x87;
#endif
  }
  return tally;
}

// A whole number of the command line: digits only, then for `--chains` an
// optional k (thousands) or M (millions). False for anything else, and on
// overflow.
bool parse_count(const char* text, bool suffixes, std::uint64_t& value) {
  const char* const end = text + std::strlen(text);
  const auto [rest, error] = std::from_chars(text, end, value);
  if (error != std::errc() || rest == text) return false;
  if (rest == end) return true;
  if (!suffixes || rest + 1 != end || (*rest != 'k' && *rest != 'M')) return false;
  const std::uint64_t factor = *rest == 'k' ? 1000 : 1'000'000;
  if (value > std::numeric_limits<std::uint64_t>::max() / factor) return false;
  value *= factor;
  return true;
}

int usage(const char* program, const char* problem) {
  std::fprintf(stderr,
               "%s: %s\nusage: %s [--chains N] [--seed S] [--threads T]\n"
               "  N: at least %llu, digits with an optional k (x 1000) or M (x 1000000)\n",
               program, problem, program, static_cast<unsigned long long>(kMinimumChains));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t chains = 60'000'000;
  std::uint64_t seed = 20240610;
  std::uint64_t threads = std::max(1U, std::thread::hardware_concurrency());
  for (int i = 1; i < argc; i += 2) {
    const std::string option = argv[i];
    std::uint64_t* const target = option == "--chains"    ? &chains
                                  : option == "--seed"    ? &seed
                                  : option == "--threads" ? &threads
                                                          : nullptr;
    if (target == nullptr) return usage(argv[0], ("unknown option " + option).c_str());
    if (i + 1 >= argc) return usage(argv[0], (option + " needs a value").c_str());
    if (!parse_count(argv[i + 1], target == &chains, *target)) {
      return usage(argv[0], (option + " " + argv[i + 1] + ": not a count").c_str());
    }
  }
  // Below that many the control cannot be relied on to show a difference.
  if (chains < kMinimumChains) return usage(argv[0], "too few chains to tell anything");
  if (threads == 0 || threads > 1024) return usage(argv[0], "--threads: 1 to 1024");
  if (mpfr_buildopt_tls_p() == 0) threads = 1;  // one exponent range for all

  constexpr std::uint64_t kBlocks = 64;
  const auto start = std::chrono::steady_clock::now();
  std::atomic<std::uint64_t> next_block{0};
  std::vector<Tally> tallies(static_cast<std::size_t>(threads));
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (std::uint64_t block = next_block++; block < kBlocks; block = next_block++) {
        const std::uint64_t count = chains / kBlocks + (block < chains % kBlocks ? 1 : 0);
        tallies[t].add(run_block(seed * 1000 + block, count));
      }
    });
  }
  for (std::thread& w : workers) w.join();
  Tally total;
  for (const Tally& t : tallies) total.add(t);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf("ext differential: %llu chains, %llu operations (%llu from the hard cases), "
              "seed %llu, %llu threads, %.1f s\n",
              static_cast<unsigned long long>(total.chains),
              static_cast<unsigned long long>(total.operations),
              static_cast<unsigned long long>(total.hard), static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(threads), seconds);
  std::printf("  against MPFR (64 bits, the x87's range and subnormals): %llu mismatches\n",
              static_cast<unsigned long long>(total.against_mpfr));
  // Every chain asked for was run, and the hard cases among them.
  bool ok = total.against_mpfr == 0 && total.chains == chains && total.hard > 0;
#if VIST_NATIVE_X87
  std::printf("  against the x87 unit, all 80 bits and the store: %llu mismatches\n",
              static_cast<unsigned long long>(total.against_x87));
  std::printf("  control: double precision differs from the x87 on %llu chains\n",
              static_cast<unsigned long long>(total.double_against_x87));
  ok = ok && total.against_x87 == 0 && total.double_against_x87 > 0;
#else
  std::printf("  against the x87 unit: not here (long double is not the x87's type)\n");
#endif
  std::printf("%s\n", ok ? "ext differential: agreed" : "ext differential: FAILED");
  return ok ? 0 : 1;
}
