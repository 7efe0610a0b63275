// The settings search per keystroke: the filter alone, and the filter with the page list
// updated (rows shown or hidden, the column laid out again).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include "kit/form_controls.h"
#include "settings/model/settings_page.h"
#include "settings/views/settings_view.h"

namespace {

const char* const kQueries[] = {"c", "cal", "class", "export pdf", "git", "zzz", ""};

}  // namespace

static void BM_MatchingPages(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        const QString query = QString::fromLatin1(kQueries[i++ % std::size(kQueries)]);
        benchmark::DoNotOptimize(SettingsPages::matchingPages(query));
    }
}
BENCHMARK(BM_MatchingPages);

static void BM_SearchKeystroke(benchmark::State& state)
{
    SettingsViewFields fields;
    fields.selectedPage = platform::Binding<std::optional<SettingsPage>>::local({});
    SettingsView view(std::move(fields));
    view.resize(1180, 800);
    view.show();
    auto* search = view.topLayer()->findChild<SearchBar*>(QStringLiteral("settingsSearch"));
    size_t i = 0;
    for (auto _ : state) {
        search->setText(QString::fromLatin1(kQueries[i++ % std::size(kQueries)]));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
