/* The public header as a C99 program sees it. */
#include <devicepath/devicepath.h>

int devicepath_header_check(void) {
  struct dp_error error = {0, DP_FAULT_NONE, 0, 0, 0};
  struct dp_load_option *option = 0;
  struct dp_error_detail *detail = 0;
  struct dp_node *node = 0;
  enum dp_match match = DP_MATCH_SHORT_FORM;
  (void)match;
  (void)option;
  (void)detail;
  (void)node;
  return error.code;
}
