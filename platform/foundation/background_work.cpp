#include "platform/foundation/background_work.h"

#include <QThread>

#include <algorithm>

namespace platform {

QThreadPool* backgroundWorkPool()
{
    static QThreadPool* pool = [] {
        // Never destroyed: its idle threads expire on their own, and a pool torn down after the
        // application object would wait on work that no one reads any more.
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("TamberPlan background work"));
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        return p;
    }();
    return pool;
}

}  // namespace platform
