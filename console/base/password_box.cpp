#include "base/password_box.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace orv::console {
namespace {

// The style of the box alone: the rest of the window keeps the application's.
class StarEcho : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void showAsPassword(QLineEdit* box)
{
    auto* style = new StarEcho;
    style->setParent(box);
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
}

} // namespace orv::console
