/*
 * Passes registration on to each spare panel type in turn; the sub-code row is registered before
 * its dialog, and a new spare panel needs its own call here.
 */
#include "alternatives/AlternativePanels.h"

#include "alternatives/CameraView1.h"
#include "alternatives/CameraView2.h"
#include "alternatives/CameraView3.h"
#include "alternatives/ItemDetailControl1.h"
#include "alternatives/SubCodeDialog.h"
#include "alternatives/SubCodeItem.h"

void RegisterAlternativePanels() {
    CameraView1::RegisterComponents();
    CameraView2::RegisterComponents();
    CameraView3::RegisterComponents();
    SubCodeItem::RegisterComponents();
    SubCodeDialog::RegisterComponents();
    ItemDetailControl1::RegisterComponents();
}
