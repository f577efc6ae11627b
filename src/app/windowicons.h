#pragma once

namespace Ui {
class MainWindow;
}

namespace widgets {
class ThemedIcons;
}

namespace app {

// Gives the tool bar, the order buttons and the menu items their artwork,
// drawn for the window's palette from now on.
void themeIcons(widgets::ThemedIcons &icons, const Ui::MainWindow &ui);

} // namespace app
