/*
 * Supplies the plain work that benchmarks are timed against and the reporter that turns finished
 * runs into ratios. The byte passes undo or apply a one-byte XOR as they go, and the offsets
 * Plain_Walk_Records finds are what Plain_Rotate_Minus90 edits. TRatio_Reporter gathers best times
 * and ratios by benchmark name in ReportRuns, then matches them with the registered pairs and sets
 * in Finalize, so those must be added before the benchmarks run.
 */
#include "Bench_Support.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

void Plain_Xor_Bytes(std::uint8_t* Bytes, std::size_t Count, std::uint8_t Key)
{
  // The multiplication copies Key into all eight bytes: 0x5A becomes 0x5A5A5A5A5A5A5A5A. All bytes
  // being equal, the machine's byte order does not matter.
  const std::uint64_t Pattern = 0x0101010101010101u * Key;
  std::size_t Done = 0;
  // Done never passes Count, so the unsigned difference cannot wrap. Of 70 bytes, two steps here
  // take 64 and the loop below takes the last 6.
  for (; Count - Done >= 32; Done += 32)
  {
    std::uint64_t Words[4];
    // Copying through memcpy lets Bytes start at any address, where a cast to a 64-bit pointer
    // would need alignment.
    std::memcpy(Words, Bytes + Done, sizeof Words);
    for (std::uint64_t& Word : Words)
      Word ^= Pattern;
    std::memcpy(Bytes + Done, Words, sizeof Words);
  }
  for (; Done < Count; ++Done)
    Bytes[Done] ^= Key;
}

TPlain_Records Plain_Walk_Records(const std::uint8_t* Image, std::size_t Length, std::uint32_t First_Offset,
                                  std::uint32_t Count, std::uint8_t Key)
{
  // Unscrambles four bytes and joins them, lowest first. It checks no bounds, so the caller must
  // know that Offset + 4 lies within the image.
  const auto Word_At = [&](std::size_t Offset) {
    return static_cast<std::uint32_t>(Image[Offset] ^ Key) | static_cast<std::uint32_t>(Image[Offset + 1] ^ Key) << 8 |
           static_cast<std::uint32_t>(Image[Offset + 2] ^ Key) << 16 |
           static_cast<std::uint32_t>(Image[Offset + 3] ^ Key) << 24;
  };
  TPlain_Records Records;
  Records.Offsets.reserve(Count);
  Records.Bytes_Offsets.reserve(Count);
  std::size_t At = First_Offset;
  // 4 + 8 is the smallest record, an index word and the eight bytes; a new string makes it longer,
  // which the checks inside cover.
  for (std::uint32_t Block = 0; Block < Count && At + 4 + 8 <= Length; ++Block)
  {
    std::size_t Bytes = At + 4;
    // An index word whose low 30 bits are 0 starts a new string: its length and text follow.
    if ((Word_At(At) & 0x3FFFFFFFu) == 0)
    {
      if (Bytes + 4 > Length)
        break;
      // For a record at 100 that introduces a five-letter name, the length lies at 104, the text
      // at 108 and the eight bytes at 113, so the next record starts at 121. The length is widened
      // first so that the sum is made in std::size_t.
      Bytes += 4 + std::size_t{Word_At(Bytes)};
    }
    if (Bytes + 8 > Length)
      break;
    // Both lists grow together, so one index means the same block in each; fewer than Count
    // entries tell the caller that the walk stopped early.
    Records.Offsets.push_back(static_cast<std::uint32_t>(At));
    Records.Bytes_Offsets.push_back(static_cast<std::uint32_t>(Bytes));
    At = Bytes + 8;
  }
  return Records;
}

void Plain_Rotate_Minus90(std::uint8_t* Image, const TPlain_Records& Records, std::uint8_t Zone_Size,
                          std::uint8_t Key)
{
  for (const std::uint32_t Bytes : Records.Bytes_Offsets)
  {
    // All three values are read before any is written, since X and Y trade places. With Zone_Size
    // 32, direction 2 at (5, 9) becomes direction 1 at (9, 27); Record[2] is left alone.
    std::uint8_t* Record = Image + Bytes;
    const auto Direction = static_cast<std::uint8_t>(Record[0] ^ Key);
    const auto X = static_cast<std::uint8_t>(Record[1] ^ Key);
    const auto Y = static_cast<std::uint8_t>(Record[3] ^ Key);
    Record[0] = static_cast<std::uint8_t>((Direction == 0 ? 3 : Direction - 1) ^ Key);
    Record[1] = static_cast<std::uint8_t>(Y ^ Key);
    Record[3] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(Zone_Size - X) ^ Key);
  }
}

void Plain_Move_Tail(std::vector<std::uint8_t>& Bytes, std::size_t From, bool Forward)
{
  // From must lie inside Bytes, or the count would wrap. Moving forward overwrites the last byte,
  // so the caller keeps a spare one there: from 1, {a, b, c, 0} becomes {a, b, b, c}, and moving
  // back gives {a, b, c, c}.
  if (Forward)
    std::memmove(Bytes.data() + From + 1, Bytes.data() + From, Bytes.size() - From - 1);
  else
    std::memmove(Bytes.data() + From, Bytes.data() + From + 1, Bytes.size() - From - 1);
}

std::uint64_t Plain_Xor_Fold(const std::uint8_t* Bytes, std::size_t Count, std::uint8_t Key)
{
  const std::uint64_t Pattern = 0x0101010101010101u * Key;
  // Four independent sums let the lanes be added side by side, without each waiting for the one
  // before.
  std::uint64_t Folded[4] = {};
  std::size_t Done = 0;
  for (; Count - Done >= 32; Done += 32)
  {
    std::uint64_t Words[4];
    std::memcpy(Words, Bytes + Done, sizeof Words);
    for (int Lane = 0; Lane < 4; ++Lane)
      Folded[Lane] += Words[Lane] ^ Pattern;
  }
  // Overflow simply wraps. Whole words and single tail bytes are added alike, so the result is no
  // byte sum; it exists to make every read count.
  std::uint64_t Value = Folded[0] + Folded[1] + Folded[2] + Folded[3];
  for (; Done < Count; ++Done)
    Value += static_cast<std::uint8_t>(Bytes[Done] ^ Key);
  return Value;
}

std::string Plain_Temporary_Path(const std::string& Prefix, const std::string& Suffix)
{
  // Only the process id varies, so two calls in one process with the same Prefix and Suffix name
  // the same file.
  return (std::filesystem::temp_directory_path() / (Prefix + std::to_string(::getpid()) + Suffix)).string();
}

namespace
{
// Takes the error number from the caller, since building the message may change errno.
[[noreturn]] void Fail(const std::string& What, const std::string& Path, int Error_Number)
{
  throw std::system_error(Error_Number, std::generic_category(), What + " " + Path);
}

// Closes the file on every way out, a throw included.
class TPlain_File
{
public:
  explicit TPlain_File(int Descriptor) : Descriptor(Descriptor) {}
  // A copy would close the same descriptor a second time.
  TPlain_File(const TPlain_File&) = delete;
  TPlain_File& operator=(const TPlain_File&) = delete;
  ~TPlain_File() { ::close(Descriptor); }

  const int Descriptor;
};
}

void Plain_Write_Flushed(const std::string& Path, const std::uint8_t* Bytes, std::size_t Count)
{
  const int Descriptor = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (Descriptor < 0)
    Fail("cannot create", Path, errno);
  const TPlain_File File(Descriptor);
  std::size_t Done = 0;
  while (Done < Count)
  {
    // A write may take fewer bytes than asked, so the loop goes on from Done. With Count 0 it is
    // skipped and the file stays empty.
    const ssize_t Written = ::write(File.Descriptor, Bytes + Done, Count - Done);
    if (Written < 0 && errno == EINTR)
      continue;
    // A write of nothing sets no error number of its own.
    if (Written <= 0)
      Fail("cannot write", Path, Written == 0 ? EIO : errno);
    Done += static_cast<std::size_t>(Written);
  }
  if (::fsync(File.Descriptor) != 0)
    Fail("cannot flush", Path, errno);
}

benchmark::internal::Benchmark* With_Best(benchmark::internal::Benchmark* Benchmark)
{
  // The library applies this across the repetitions of a benchmark; the same pointer comes back so
  // that calls such as Unit can be chained.
  return Benchmark->ComputeStatistics(
      "min", [](const std::vector<double>& Values) { return *std::min_element(Values.begin(), Values.end()); });
}

namespace
{
// Run times arrive in the unit each benchmark was registered with. This factor brings them to
// nanoseconds, so that 2.5 ms becomes 2.5e6 and can be compared with a time given in another unit.
double Nanoseconds_Per(benchmark::TimeUnit Unit)
{
  switch (Unit)
  {
  case benchmark::kSecond:
    return 1e9;
  case benchmark::kMillisecond:
    return 1e6;
  case benchmark::kMicrosecond:
    return 1e3;
  case benchmark::kNanosecond:
    break;
  }
  return 1;
}

// Builds the key of all three result maps. The aggregate's name is not part of it, so single runs
// and their "min" fall under one entry.
std::string Name_Of(const benchmark::BenchmarkReporter::Run& Run)
{
  const benchmark::BenchmarkName& Name = Run.run_name;
  return Name.args.empty() ? Name.function_name : Name.function_name + "/" + Name.args;
}
}

TRatio_Reporter::TRatio_Reporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Color : OO_None)
{
}

// The names are not checked here; one that matches no finished run merely leaves its pair out of
// the table.
void TRatio_Reporter::Add_Pair(const std::string& Measured, const std::string& Baseline, double Target_Ratio,
                               const std::string& Baseline_Note)
{
  Pairs.push_back(TPair{Measured, Baseline, Target_Ratio, Baseline_Note});
}

void TRatio_Reporter::Add_Paired_Set(const std::string& Prefix, const std::string& Label, double Target_Ratio,
                                     double Worst_Target, const std::string& Baseline_Note)
{
  Paired_Sets.push_back(TPaired_Set{Prefix, Label, Target_Ratio, Worst_Target, Baseline_Note});
}

// Merges each batch into the maps before the console prints it. Times keep their minimum, whereas
// a ratio is overwritten, so a median that arrives after the single runs replaces theirs.
void TRatio_Reporter::ReportRuns(const std::vector<Run>& Runs)
{
  for (const Run& Each : Runs)
  {
    // A paired run's two times, each the best of the runs seen so far: of single runs, or the "min"
    // of repetitions (which takes each counter's least too).
    if (const auto Baseline = Each.counters.find("baseline_us");
        Baseline != Each.counters.end() && !Each.error_occurred && Each.iterations > 0 &&
        (Each.run_type == Run::RT_Iteration || Each.aggregate_name == "min"))
    {
      const double Measured = Each.GetAdjustedRealTime() * Nanoseconds_Per(Each.time_unit);
      // The counter holds microseconds, hence the factor to nanoseconds.
      const double Floor = Baseline->second.value * 1e3;
      const auto [Place, New] = Paired_Bests.emplace(Name_Of(Each), TPaired_Best{Measured, Floor});
      if (!New)
      {
        // Each side keeps its own minimum, so the two bests may come from different runs.
        Place->second.Measured = std::min(Place->second.Measured, Measured);
        Place->second.Baseline = std::min(Place->second.Baseline, Floor);
      }
    }
    // A paired benchmark's ratio: of a single run, or the median of repetitions.
    if (const auto Ratio = Each.counters.find("ratio"); Ratio != Each.counters.end() && !Each.error_occurred &&
                                                          (Each.run_type == Run::RT_Iteration ||
                                                           Each.aggregate_name == "median"))
      Paired_Ratios[Name_Of(Each)] = Ratio->second.value;
    // Single runs, or the "min" of repetitions; a mean or median never counts as the best.
    const bool Counts = Each.run_type == Run::RT_Iteration || Each.aggregate_name == "min";
    if (!Counts || Each.error_occurred || Each.iterations == 0)
      continue;
    const double Nanoseconds = Each.GetAdjustedRealTime() * Nanoseconds_Per(Each.time_unit);
    const auto [Place, New] = Best_Nanoseconds.emplace(Name_Of(Each), Nanoseconds);
    if (!New)
      Place->second = std::min(Place->second, Nanoseconds);
  }
  ConsoleReporter::ReportRuns(Runs);
}

void TRatio_Reporter::Finalize()
{
  bool Printed_Title = false;
  for (const TPair& Pair : Pairs)
  {
    const auto Measured = Best_Nanoseconds.find(Pair.Measured);
    const auto Baseline = Best_Nanoseconds.find(Pair.Baseline);
    // A benchmark that was filtered out or failed has no entry, and its pair is passed over.
    if (Measured == Best_Nanoseconds.end() || Baseline == Best_Nanoseconds.end())
      continue;
    if (!Printed_Title)
    {
      std::printf("\nBest real times, measured against baseline:\n");
      Printed_Title = true;
    }
    // The unrounded ratio is held against the target: 1.504 prints as 1.50x and still misses a
    // target of 1.5.
    const double Ratio = Measured->second / Baseline->second;
    std::printf("%-40s %12.3f us  vs %-40s %12.3f us  = %5.2fx", Pair.Measured.c_str(), Measured->second / 1e3,
                Pair.Baseline.c_str(), Baseline->second / 1e3, Ratio);
    if (Pair.Target_Ratio > 0)
      std::printf(" (target %.1fx, %s)\n", Pair.Target_Ratio, Ratio <= Pair.Target_Ratio ? "met" : "MISSED");
    else
      std::printf(" (no target: for comparison)\n");
    std::printf("    baseline: %s\n", Pair.Baseline_Note.c_str());
  }
  if (!Paired_Ratios.empty())
    std::printf("\nPaired runs, measured time over baseline time (median of repetitions):\n");
  for (const auto& [Name, Ratio] : Paired_Ratios)
    std::printf("%-60s %5.2fx\n", Name.c_str(), Ratio);
  for (const TPaired_Set& Set : Paired_Sets)
    Print_Paired_Set(Set);
  std::fflush(stdout);
  ConsoleReporter::Finalize();
}

// Dividing the sums lets long benchmarks weigh more: 2 us over 1 us and 30 us over 20 us give 32 /
// 21 = 1.52x, not the 1.75x that averaging the ratios would.
void TRatio_Reporter::Print_Paired_Set(const TPaired_Set& Set) const
{
  double Measured = 0;
  double Baseline = 0;
  std::vector<std::pair<double, std::string>> Ratios;
  for (const auto& [Name, Best] : Paired_Bests)
  {
    // A name of the set, and not the set's own "All" figure, which has a name of its own.
    if (Name.compare(0, Set.Prefix.size(), Set.Prefix) != 0 || Best.Baseline <= 0)
      continue;
    Measured += Best.Measured;
    Baseline += Best.Baseline;
    Ratios.emplace_back(Best.Measured / Best.Baseline, Name);
  }
  if (Ratios.empty())
    return;
  // Pairs sort by ratio first and by name on a tie, which puts the best in front and the worst at
  // the back.
  std::sort(Ratios.begin(), Ratios.end());
  const double Ratio = Measured / Baseline;
  std::printf("\n%s, %zu of them, each one's best paired time summed:\n", Set.Label.c_str(), Ratios.size());
  std::printf("  %12.3f us  vs baseline %12.3f us  = %5.2fx", Measured / 1e3, Baseline / 1e3, Ratio);
  if (Set.Target_Ratio > 0)
    std::printf(" (target %.1fx, %s)", Set.Target_Ratio, Ratio <= Set.Target_Ratio ? "met" : "MISSED");
  else
    std::printf(" (no target: for comparison)");
  // Takes the lower middle, index 1 of four or 2 of five, so the median is a real benchmark's
  // ratio with a name to print.
  const auto& [Median, Median_Name] = Ratios[(Ratios.size() - 1) / 2];
  const auto& [Worst, Worst_Name] = Ratios.back();
  std::printf("\n  median %5.2fx (%s), best %5.2fx, worst %5.2fx (%s)", Median, Median_Name.c_str(),
              Ratios.front().first, Worst, Worst_Name.c_str());
  if (Set.Worst_Target > 0)
    std::printf(" (each within %.1fx, %s)", Set.Worst_Target, Worst <= Set.Worst_Target ? "met" : "MISSED");
  std::printf("\n    baseline: %s\n", Set.Baseline_Note.c_str());
}

int Run_Benchmarks(int Argument_Count, char** Arguments, TRatio_Reporter& Reporter)
{
  // Initialize takes the flags it knows out of the arguments; whatever is left over ends the
  // program with 1 before anything runs.
  benchmark::Initialize(&Argument_Count, Arguments);
  if (benchmark::ReportUnrecognizedArguments(Argument_Count, Arguments))
    return 1;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();
  return 0;
}
