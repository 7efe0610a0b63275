#pragma once
// Code that only one feature needs (text recognition, the secret store, the GitHub transport)
// lives in modules of its own, so that the application does not load and relocate their
// libraries at start. A module is loaded the first time its feature is used and stays loaded.
//
// Modules are looked for in fixed places only, never in the current folder or one named by the
// environment: beside the installed program (<prefix>/bin/../lib/tamberplan/modules), and, for
// a program that runs from the build tree (the application, tests and benchmarks), the build
// tree's module folder. A module is loaded only when neither it nor a folder from the prefix
// down could have been written by anyone but root or this user.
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

// The module `name` (file lib<name>.so) from the first of `folders` that holds it, loaded afresh
// (featureModuleSymbol keeps what it loads); the failure names what went wrong.
std::variant<void*, FeatureModuleFailure> openFeatureModule(const QStringList& folders, const QString& name);

// Why the module file `file` (in <prefix>/lib/tamberplan/modules) is not loaded: the file, or a
// folder from the prefix down, is owned by neither root nor this user, or may be written by its
// group or by others. Empty when it may be loaded.
QString featureModuleDistrust(const QString& file);

}  // namespace platform
