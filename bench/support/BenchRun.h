// SPDX-License-Identifier: MIT
#pragma once
// What every benchmark of the program shares: a run whose repetitions are
// interleaved across the cases, pinned to one processor, and summed up case
// by case as the minimum, median and maximum of the repetitions, followed by
// each figure's ratio to its floor measured in the same run.

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <string>
#include <vector>

// A figure and the floor it is held against; both are names of cases. The
// aim is what the ratio of medians should stay within; it is printed, never
// enforced.
struct FloorRatio {
    std::string measured;
    std::string floor;
    double aim;
};

// Runs the cases that argv selects, 15 repetitions each unless argv says
// otherwise, and prints the summary and the ratios whose cases ran.
int runBenchmarks(int argc, char** argv, const std::vector<FloorRatio>& ratios = {});

// A temporary folder on a memory file system (/dev/shm) where the machine has
// one, so that writing a file is never held up by a disk's write-back.
class BenchFolder {
public:
    BenchFolder();
    QString path() const { return folder_.path(); }
    bool inMemory() const { return inMemory_; }

private:
    bool inMemory_;
    QTemporaryDir folder_;
};

// The process's resident memory now and the most it has held, in bytes.
struct ResidentMemory {
    qint64 current = 0;
    qint64 peak = 0;

    static ResidentMemory now();
    // Sets the peak back to the current resident memory.
    static void resetPeak();
};
