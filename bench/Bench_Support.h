#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// What every benchmark program here shares: the best of the repetitions as a statistic (the
// machine is shared, so the fastest run is the one least disturbed), and a closing table that
// sets each measured benchmark against its baseline.

// Adds the "min" statistic, reported with --benchmark_repetitions beside the mean and median.
benchmark::internal::Benchmark* With_Best(benchmark::internal::Benchmark* Benchmark);

// The console's report, then one line per pair: both best real times, their ratio and the target
// ratio (none when it is 0). A benchmark's name is the name it was registered under (without
// "/real_time").
class TRatio_Reporter : public benchmark::ConsoleReporter
{
public:
  // Coloured only on a terminal, as the library's own report.
  TRatio_Reporter();

  void Add_Pair(const std::string& Measured, const std::string& Baseline, double Target_Ratio);

  void ReportRuns(const std::vector<Run>& Runs) override;
  void Finalize() override;

private:
  class TPair
  {
  public:
    std::string Measured;
    std::string Baseline;
    double Target_Ratio = 0;
  };

  std::vector<TPair> Pairs;
  std::map<std::string, double> Best_Nanoseconds;
};

// Initialises the library from the command line and runs every benchmark through Reporter.
int Run_Benchmarks(int Argument_Count, char** Arguments, TRatio_Reporter& Reporter);
