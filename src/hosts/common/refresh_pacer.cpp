#include "hosts/common/refresh_pacer.h"

#include <numeric>

namespace hosts {
namespace {

// The period in nanoseconds as a fraction in lowest terms: 14,368,000,000 / 1,007.
constexpr std::int64_t Nanoseconds = 1'000'000'000;
constexpr std::int64_t Common = std::gcd(DotsPerLine * LinesPerRefresh * Nanoseconds, DotClockHz);
constexpr std::int64_t PeriodNumerator = DotsPerLine * LinesPerRefresh * Nanoseconds / Common;
constexpr std::int64_t PeriodDenominator = DotClockHz / Common;
static_assert(PeriodNumerator == 14'368'000'000 && PeriodDenominator == 1'007);

}  // namespace

RefreshPacer::Clock::time_point RefreshPacer::Deadline(std::uint64_t n) const {
  // In two parts so that nothing overflows for 6 * 10^11 refreshes, some 290 years.
  const auto whole = static_cast<std::int64_t>(n) / PeriodDenominator;
  const auto part = static_cast<std::int64_t>(n) % PeriodDenominator;
  const auto ns = whole * PeriodNumerator + part * PeriodNumerator / PeriodDenominator;
  return start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns));
}

std::uint64_t RefreshPacer::Due(Clock::time_point now) const {
  if (now < Deadline(next_)) return 0;
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start_).count();
  // The last refresh whose deadline is at or before now; the rounding of Deadline
  // is settled by a look at the neighbours.
  auto last =
      static_cast<std::uint64_t>(elapsed / PeriodNumerator * PeriodDenominator +
                                 elapsed % PeriodNumerator * PeriodDenominator / PeriodNumerator);
  while (Deadline(last + 1) <= now) ++last;
  while (last >= next_ && Deadline(last) > now) --last;
  return last + 1 - next_;
}

bool TimeUntil(RefreshPacer::Clock::time_point until, timespec* left) {
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(until - RefreshPacer::Clock::now())
          .count();
  if (ns <= 0) return false;
  *left = {static_cast<time_t>(ns / Nanoseconds), static_cast<long>(ns % Nanoseconds)};
  return true;
}

}  // namespace hosts
