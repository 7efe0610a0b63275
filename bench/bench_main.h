#pragma once
// The command line of a benchmark program: Google Benchmark's options. `--help` prints them and
// exits; an argument it does not know is refused before anything is set up or measured.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QString>

#include "platform/foundation/command_line.h"

namespace benchmain {

// False (after a message that names the program, as every program of the project words it) when
// an argument is not one of Google Benchmark's.
inline bool initialize(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);  // takes out the arguments it knows
    if (argc < 2)
        return true;
    const QString argument = QString::fromLocal8Bit(argv[1]);
    platform::printRefusal(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName(),
                           argument.startsWith(u'-') ? QStringLiteral("unknown option '%1'").arg(argument)
                                                     : QStringLiteral("unexpected argument '%1'").arg(argument));
    return false;
}

inline int run()
{
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchmain
