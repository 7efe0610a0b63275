#pragma once
// How the stored task list is combined when another program changed the settings file while an
// edit of this planner was not stored yet (see UserDefaults::setMergeRule): task by task, by id.
#include <QString>

namespace todolistmerge {

// Three-way merge of stored task-list texts (JSON lists of tasks with "id"): `base` is the list
// both sides started from, `ours` this planner's unstored list, `theirs` the file's.
//  - a task changed only on one side takes that side's version; changed on both sides, ours (the
//    planner's own edit wins);
//  - a task deleted on one side and unchanged on the other is deleted; where one side deleted it
//    and the other changed it, ours wins again: a task this planner changed stays, one it deleted
//    stays deleted;
//  - tasks added on either side are kept: in ours' order, each task added outside after the task
//    it follows in theirs (at the end when no task before it in theirs is kept).
// Each task keeps its text exactly as its side stored it. A task without an id is known by its
// content (and how many identical ones come before it). When ours or theirs is not a readable
// list, ours is the result; an unreadable base counts as an empty list.
QString merge(const QString& base, const QString& ours, const QString& theirs);

}  // namespace todolistmerge
