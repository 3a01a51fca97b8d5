#pragma once

#include "platform/view_controller.h"

// The app's root screen: input, language bar, result and the translation road.
class MainViewController final : public platform::ViewController {
    Q_OBJECT
public:
    explicit MainViewController(QObject* parent = nullptr);

    void viewDidLoad() override;
};
