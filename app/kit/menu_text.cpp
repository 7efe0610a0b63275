#include "kit/menu_text.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

QString literalMenuText(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&&"));
    return escaped;
}

QAction* addLiteralAction(QMenu* menu, const QString& text)
{
    return menu->addAction(literalMenuText(text));
}

QAction* addLiteralAction(QMenu* menu, const QIcon& icon, const QString& text)
{
    return menu->addAction(icon, literalMenuText(text));
}

QMenu* addLiteralMenu(QMenuBar* bar, const QString& title)
{
    return bar->addMenu(literalMenuText(title));
}

void setLiteralText(QAction* action, const QString& text)
{
    action->setText(literalMenuText(text));
}
