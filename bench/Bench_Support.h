#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What every benchmark program here shares: the best of the repetitions as a statistic (the
// machine is shared, so the fastest run is the one least disturbed), and a closing table that
// sets each measured benchmark against its baseline.

// The plainest fast passes over bytes for the baselines, written here so that no baseline runs the
// core's own code: 64-bit words, four a step, which the compiler vectorises (a byte loop it leaves
// byte by byte at -O2, and a floor must not be slower than the work it bounds).
// XORs Count bytes with Key in place.
void Plain_Xor_Bytes(std::uint8_t* Bytes, std::size_t Count, std::uint8_t Key);
// Reads Count bytes once, each XOR Key, and folds them into one value.
[[nodiscard]] std::uint64_t Plain_Xor_Fold(const std::uint8_t* Bytes, std::size_t Count, std::uint8_t Key);

// Where the plain walk below found each block record: the record's start and its eight bytes'.
class TPlain_Records
{
public:
  std::vector<std::uint32_t> Offsets;
  std::vector<std::uint32_t> Bytes_Offsets;
};

// The plainest walk over Count block records that lie one after another from First_Offset of a
// scrambled image, as the big fixtures here lay them out (no author, no skin): each record's index
// word read, a new string's length read and its text stepped over, then its eight bytes. It reads
// what any walk of those blocks must read and decides nothing else: the floor of a walk, written
// without the core's reader. Stops early at a record that does not fit.
[[nodiscard]] TPlain_Records Plain_Walk_Records(const std::uint8_t* Image, std::size_t Length,
                                                std::uint32_t First_Offset, std::uint32_t Count, std::uint8_t Key);

// The -90 turn of every record found, written plainly: direction 0 becomes 3, others one less;
// (x, y) becomes (y, Zone_Size - x), all modulo 256. The floor of any turn: it reads and writes the
// four bytes each block's turn changes, nothing more.
void Plain_Rotate_Minus90(std::uint8_t* Image, const TPlain_Records& Records, std::uint8_t Zone_Size,
                          std::uint8_t Key);

// Moves the bytes of Bytes from From on by one byte: towards the end when Forward, else back, which
// undoes it. The least any change of a name's length there costs, done to and fro in a copy.
void Plain_Move_Tail(std::vector<std::uint8_t>& Bytes, std::size_t From, bool Forward);

// Path Prefix, this process's id and Suffix in the system's temporary folder, so that benchmark
// programs running side by side never share a file. The caller removes what it writes there.
[[nodiscard]] std::string Plain_Temporary_Path(const std::string& Prefix, const std::string& Suffix);

// Writes Count bytes from Bytes to the file Path, created or emptied, and flushes it to disk with
// fsync, as every save of the core does. Throws std::system_error, with the system's error number,
// when the file cannot be created, written or flushed, so that a baseline never times a failed write.
void Plain_Write_Flushed(const std::string& Path, const std::uint8_t* Bytes, std::size_t Count);

// Adds the "min" statistic, reported with --benchmark_repetitions beside the mean and median.
benchmark::internal::Benchmark* With_Best(benchmark::internal::Benchmark* Benchmark);

// Times Baseline and then Measured in every iteration, back to back, so that the load of a shared
// machine falls on both alike, after Prepare, which is not timed (work that changes what it works
// on starts each time from a fresh copy). Register with UseManualTime(): the time reported is
// Measured's; the counters are the baseline's time ("baseline_us") and the ratio of the two sums
// ("ratio").
template <typename TPrepare, typename TBaseline, typename TMeasured>
void Run_Paired_Prepared(benchmark::State& State, TPrepare&& Prepare, TBaseline&& Baseline, TMeasured&& Measured)
{
  using TClock = std::chrono::steady_clock;
  TClock::duration Baseline_Time{};
  TClock::duration Measured_Time{};
  for (auto _ : State)
  {
    Prepare();
    const TClock::time_point Start = TClock::now();
    Baseline();
    const TClock::time_point Middle = TClock::now();
    Measured();
    const TClock::time_point End = TClock::now();
    Baseline_Time += Middle - Start;
    Measured_Time += End - Middle;
    State.SetIterationTime(std::chrono::duration<double>(End - Middle).count());
  }
  State.counters["baseline_us"] =
      std::chrono::duration<double, std::micro>(Baseline_Time).count() / static_cast<double>(State.iterations());
  State.counters["ratio"] = static_cast<double>(Measured_Time.count()) / static_cast<double>(Baseline_Time.count());
}

// The same with nothing to prepare.
template <typename TBaseline, typename TMeasured>
void Run_Paired(benchmark::State& State, TBaseline&& Baseline, TMeasured&& Measured)
{
  Run_Paired_Prepared(State, [] {}, Baseline, Measured);
}

// The console's report, then one line per pair: both best real times, their ratio and the target
// ratio (0: none, the pair is shown for comparison), and below it what the baseline does and why
// it is a fair floor; then the median "ratio" of every paired benchmark. A benchmark's name
// is the name it was registered under (without "/real_time" or "/manual_time").
class TRatio_Reporter : public benchmark::ConsoleReporter
{
public:
  // Coloured only on a terminal, as the library's own report.
  TRatio_Reporter();

  void Add_Pair(const std::string& Measured, const std::string& Baseline, double Target_Ratio,
                const std::string& Baseline_Note);
  // A figure over every paired benchmark whose name begins with Prefix (one per map, say): each
  // one's best measured time and its best baseline time over its runs and repetitions, each
  // summed over all of them, and the ratio of the sums against Target_Ratio; then the median and
  // the worst of their own ratios, the worst against Worst_Target (none when 0). Label names it.
  void Add_Paired_Set(const std::string& Prefix, const std::string& Label, double Target_Ratio, double Worst_Target,
                      const std::string& Baseline_Note);

  void ReportRuns(const std::vector<Run>& Runs) override;
  void Finalize() override;

private:
  class TPair
  {
  public:
    std::string Measured;
    std::string Baseline;
    double Target_Ratio = 0;
    std::string Baseline_Note;
  };

  class TPaired_Set
  {
  public:
    std::string Prefix;
    std::string Label;
    double Target_Ratio = 0;
    double Worst_Target = 0;
    std::string Baseline_Note;
  };

  // The best measured and best baseline nanoseconds of a paired benchmark, from its single runs.
  class TPaired_Best
  {
  public:
    double Measured = 0;
    double Baseline = 0;
  };

  void Print_Paired_Set(const TPaired_Set& Set) const;

  std::vector<TPair> Pairs;
  std::vector<TPaired_Set> Paired_Sets;
  std::map<std::string, double> Best_Nanoseconds;
  std::map<std::string, double> Paired_Ratios;
  std::map<std::string, TPaired_Best> Paired_Bests;
};

// Initialises the library from the command line and runs every benchmark through Reporter.
int Run_Benchmarks(int Argument_Count, char** Arguments, TRatio_Reporter& Reporter);
