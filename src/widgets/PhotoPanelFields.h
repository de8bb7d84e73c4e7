#pragma once
// The scene base's photo panels as template fields: the host declares them, the widgets know
// their types. A screen type registers them after the base's own fields:
//     RegisterPhotoPanelFields(SceneBase::registerFields(platform::registerComponent<S>("S")));
#include "host/SceneBase.h"
#include "platform/Templates.h"
#include "widgets/CameraView.h"
#include "widgets/ImageControl.h"
#include "widgets/LocalImageView.h"

template <class T>
platform::ComponentTypeBuilder<T>& RegisterPhotoPanelFields(platform::ComponentTypeBuilder<T>& type) {
    type.template field<::ImageControl*>("ImageControl", &SceneBase::ImageControl)
        .template field<::CameraView*>("CameraView", &SceneBase::CameraView)
        .template field<::LocalImageView*>("LocalImageView", &SceneBase::LocalImageView);
    return type;
}
template <class T>
platform::ComponentTypeBuilder<T> RegisterPhotoPanelFields(platform::ComponentTypeBuilder<T>&& type) {
    RegisterPhotoPanelFields(type);
    return type;
}
