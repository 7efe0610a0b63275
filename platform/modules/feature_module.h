#pragma once
// Code that only one feature needs (text recognition, the secret store, the GitHub transport)
// lives in modules of its own, so that the application does not load and relocate their
// libraries at start. A module is loaded the first time its feature is used and stays loaded.
//
// Modules are looked for in fixed places only, never in the current folder or one named by the
// environment: beside the installed program (<prefix>/bin/../lib/tamberplan/modules), and, for
// a program that runs from the build tree (the application, tests and benchmarks), the build
// tree's module folder.
#include <QString>
#include <QStringList>
#include <variant>

namespace platform {

struct FeatureModuleFailure {
    QString message;  // what went wrong, in words for the feature's own error message
};

// The entry point `symbol` of the module `name` (file lib<name>.so), loading the module on
// first use. Safe to call from any thread; a module that failed to load is tried again on the
// next call (it may have been installed meanwhile).
std::variant<void*, FeatureModuleFailure> featureModuleSymbol(const QString& name, const char* symbol);

// The folders searched, in order, for the running program.
QStringList featureModuleFolders();

}  // namespace platform
