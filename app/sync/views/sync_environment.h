#pragma once
// The application's sync coordinator as an environment value of a window: installed once on the
// window's root, found by any screen below it (the settings' sync page is made without arguments).
class QWidget;
class PlannerSyncObservable;

void setPlannerSyncEnvironment(QWidget* root, PlannerSyncObservable* sync);
// The coordinator installed on the nearest ancestor of `widget` (itself included); null if none.
PlannerSyncObservable* plannerSyncEnvironment(const QWidget* widget);
