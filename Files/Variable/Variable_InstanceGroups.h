#pragma once
// The built-in instance variables register in groups, in table order.
void Variable_RegisterInstanceMotion();      // x .. alarm
void Variable_RegisterInstanceFlags();       // solid .. bbox_bottom
void Variable_RegisterInstanceImage();       // sprite_index .. mask_index
void Variable_RegisterInstancePath();        // path_index .. timeline_loop
void Variable_RegisterInstanceEventMaps();   // async_load, event_data, iap_data
void Variable_RegisterInstancePhysics();     // phy_rotation .. phy_col_normal_y
void Variable_RegisterInstanceMisc();        // display_aa .. drawn_by_sequence
