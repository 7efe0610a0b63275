/*
 * Turns the defaults store's key-level change signal into one per course and bundles the bindings,
 * which write to that same defaults object.
 */
#include "grades/model/gradebook_store.h"

QString gradebookKey(SupportedGradeCourse course)
{
    switch (course) {
    case SupportedGradeCourse::cs35:
        return CS35Gradebook::key();
    case SupportedGradeCourse::math27:
        return Math27Gradebook::key();
    case SupportedGradeCourse::econ001:
        return Econ001Gradebook::key();
    case SupportedGradeCourse::phil001t:
        return Philosophy001TGradebook::key();
    }
    return {};
}

GradebookStore::GradebookStore(platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(&defaults)
{
    connect(m_defaults, &platform::UserDefaults::changed, this, [this](const QString& key) {
        for (SupportedGradeCourse course : kAllGradeCourses) {
            // A key that matches no course passes through the loop without a signal.
            if (key == gradebookKey(course))
                emit changed(course);
        }
    });
}

GradebookBindings GradebookStore::bindings()
{
    GradebookBindings b { binding<CS35Gradebook>(), binding<Math27Gradebook>(), binding<Econ001Gradebook>(),
        binding<Philosophy001TGradebook>(), {} };
    // `context` is the receiver, so Qt drops the connection when it is destroyed. The lambda holds
    // `this`, so it must not be called once the store is gone.
    b.subscribe = [this](QObject* context, std::function<void(SupportedGradeCourse)> onChange) {
        connect(this, &GradebookStore::changed, context, std::move(onChange));
    };
    return b;
}
