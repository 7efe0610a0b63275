// What every edit on a grade screen costs before anything is drawn: reading the stored text
// back (with the clean-up), writing it, and the derived values a screen shows.
//
//   BM_CS35ReadWrite        a full CS35 record: 22 standard states and 12 labs.
//   BM_CS35Letter           QQ, STAR count, lab average and the letter of that record.
//   BM_Math27ReadEstimate   a Math 27 record with `n` homework entries (half of them tied, so the
//                           drop order compares names), read and estimated.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLocale>

#include "grades/model/cs35_gradebook.h"
#include "grades/model/weighted_gradebooks.h"
#include "bench_main.h"

namespace {

CS35Gradebook fullCS35()
{
    CS35Gradebook book;
    for (int id = 0; id < 22; ++id)
        book.standardStates.insert(
            QString::number(id), id % 3 ? CS35StandardState::qualified : CS35StandardState::working);
    for (int i = 1; i <= 12; ++i)
        book.labScores.append(GradeScoreEntry::make(QStringLiteral("Lab %1").arg(i), 70 + i * 2.5));
    book.lastUpdated = QDateTime::currentDateTimeUtc();
    return book;
}

void BM_CS35ReadWrite(benchmark::State& state)
{
    const QString text = *fullCS35().encode();
    for (auto _ : state) {
        const CS35Gradebook book = CS35Gradebook::decode(text);
        benchmark::DoNotOptimize(book.encode());
    }
}
BENCHMARK(BM_CS35ReadWrite)->Unit(benchmark::kMicrosecond);

void BM_CS35Letter(benchmark::State& state)
{
    const CS35Gradebook book = fullCS35();
    for (auto _ : state)
        benchmark::DoNotOptimize(book.currentLetter());
}
BENCHMARK(BM_CS35Letter)->Unit(benchmark::kMicrosecond);

void BM_Math27ReadEstimate(benchmark::State& state)
{
    Math27Gradebook book;
    for (int i = 0; i < state.range(0); ++i)
        book.homeworkScores.append(
            GradeScoreEntry::make(QStringLiteral("Homework %1").arg(i), i % 2 ? 80 : 60 + i));
    book.assessmentScores = { { QStringLiteral("firstMidterm"), 82.5 }, { QStringLiteral("finalExam"), 91 } };
    book.participationPercentage = 90;
    const QString text = *book.encode();
    for (auto _ : state) {
        const Math27Gradebook read = Math27Gradebook::decode(text);
        benchmark::DoNotOptimize(read.estimatedPercentage());
        benchmark::DoNotOptimize(read.droppedHomeworkIDs());
    }
}
BENCHMARK(BM_Math27ReadEstimate)->Arg(10)->Arg(30)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
