/* libdevicepath: UEFI device paths and boot entries (load options) between their
 * bytes and UTF-8 text, for host programs. C99 and C++; see devicepath(3). */
#ifndef DEVICEPATH_DEVICEPATH_H
#define DEVICEPATH_DEVICEPATH_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define DP_EXPORT __attribute__((visibility("default")))
#else
#define DP_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Flags; 0 gives the full text with shortcut keywords, and reads text strictly: every
 * parameter valid for its field, none missing, none too many, blanks around them ignored. */
#define DP_DISPLAY_ONLY 0x1u /* to text: the shorter display form, which may lose information */
#define DP_NO_SHORTCUTS 0x2u /* to text: generic forms rather than the shortcut keywords */
#define DP_LENIENT 0x4u      /* from text: the firmware's tolerant reading of parameters */
#define DP_EFIBOOTMGR 0x8u   /* from text: also File(), FvVol(), bare-hex fields and entry lines of efibootmgr */

/* What went wrong, beside the errno-style code. */
enum dp_fault {
  DP_FAULT_NONE = 0,
  DP_FAULT_INVALID_ARGUMENT, /* a null pointer or an unknown flag */
  DP_FAULT_INVALID_UTF8,     /* the text is not UTF-8 */
  DP_FAULT_NUL_IN_TEXT,      /* a NUL byte inside the given length */
  DP_FAULT_UNKNOWN_KEYWORD,  /* the text before '(' names no node */
  DP_FAULT_UNBALANCED_PARENTHESIS,
  DP_FAULT_EMPTY_NODE,        /* nothing between two separators, or a trailing '/' */
  DP_FAULT_TEXT_AFTER_NODE,   /* characters after a node's closing parenthesis */
  DP_FAULT_NODE_TOO_LONG,     /* a file name longer than a node can hold */
  DP_FAULT_BAD_PARAMETERS,    /* the node's parameters build no node */
  DP_FAULT_END_NODE_IN_TEXT,  /* an end-of-entire-path node written inside a path */
  DP_FAULT_LENGTH_BELOW_FOUR, /* a node whose Length field is below 4 */
  DP_FAULT_LENGTH_PAST_END,   /* a node running past the bytes given */
  DP_FAULT_NO_END_NODE,       /* no end-of-entire-path node within the bytes given */
  DP_FAULT_TRAILING_BYTES,    /* bytes after the one node asked for */
  DP_FAULT_INVALID_UTF16,     /* an unpaired surrogate in a UTF-16 text */
  DP_FAULT_OPTION_TRUNCATED,  /* a load option shorter than its fixed fields */
  DP_FAULT_DESCRIPTION_UNTERMINATED,
  DP_FAULT_PATH_LIST_PAST_END, /* FilePathListLength beyond the bytes after the description */
  DP_FAULT_PATH_LIST_EMPTY,    /* FilePathListLength 0 */
  DP_FAULT_TOO_LARGE,          /* a field that does not fit its size */
  DP_FAULT_UNSUPPORTED,        /* kept for the numbering; no call gives it now */
  DP_FAULT_OUT_OF_MEMORY,
  DP_FAULT_INVALID_PARAMETER, /* strict reading: a parameter not valid for its field */
  DP_FAULT_EFIBOOTMGR_TEXT    /* efibootmgr's spellings without DP_EFIBOOTMGR, or a bad entry line */
};

struct dp_error {
  int code;            /* the value the call returned */
  int fault;           /* enum dp_fault */
  uint64_t status;     /* the firmware-style status behind it, 0 when none */
  size_t offset;       /* bytes into the UTF-8 text, or into the bytes given */
  const char* message; /* static English text, never NULL after a call */
};

/* Every function returns 0 or a negative errno value (dp_same_target a match kind
 * instead of 0), and the error (which may be NULL) says which fault. On failure no
 * output is set and nothing needs freeing. Results are malloc blocks that dp_free (or
 * free) releases. The codes are the same in every call:
 *
 *   what the call is given          code      fault
 *   a NULL input or result pointer, -EINVAL   DP_FAULT_INVALID_ARGUMENT (optional data
 *     an unknown flag bit, an offset            may be NULL with size 0: no data)
 *     past the bytes
 *   zero length: text               0         dp_from_text: the empty path, its end node
 *                                             alone; dp_node_from_text: -EBADMSG,
 *                                             DP_FAULT_EMPTY_NODE
 *   zero length: bytes              -EBADMSG  the fault of the missing bytes:
 *                                             DP_FAULT_NO_END_NODE (paths, dp_path_node
 *                                             at the end of the bytes),
 *                                             DP_FAULT_LENGTH_PAST_END (one node),
 *                                             DP_FAULT_OPTION_TRUNCATED (a load option),
 *                                             DP_FAULT_PATH_LIST_EMPTY (a path list)
 *   too large                       -E2BIG    DP_FAULT_TOO_LARGE: a text whose length
 *                                             no buffer can hold, a path list over
 *                                             65535 bytes, a load option over SIZE_MAX
 *   malformed text or bytes         -EBADMSG  the fault that names it, at its offset
 *   not UTF-8, or an unpaired       -EILSEQ   DP_FAULT_INVALID_UTF8, DP_FAULT_INVALID_UTF16
 *     surrogate in UTF-16 text
 *   a NUL byte inside the length    -EINVAL   DP_FAULT_NUL_IN_TEXT
 *   memory ran out                  -ENOMEM   DP_FAULT_OUT_OF_MEMORY
 *
 * The keyword parsers of DP_LENIENT cannot tell a node too long from memory running
 * out: either is -EBADMSG, DP_FAULT_BAD_PARAMETERS. */

/* A whole path text (length bytes, or up to its NUL when length is (size_t)-1) to
 * bytes ending with the end-of-entire-path node. */
DP_EXPORT int dp_from_text(const char* text, size_t length, unsigned flags, uint8_t** path, size_t* size,
                           struct dp_error* error);
/* Bytes to a NUL-terminated text, reading at most size bytes, up to the end node. */
DP_EXPORT int dp_to_text(const uint8_t* path, size_t size, unsigned flags, char** text, struct dp_error* error);
/* One node text (no separators) to the node's bytes. */
DP_EXPORT int dp_node_from_text(const char* text, size_t length, unsigned flags, uint8_t** node, size_t* size,
                                struct dp_error* error);
/* One node, which must fill size bytes exactly, to text. The end-of-entire-path node
 * prints as in a whole path, as nothing: the text "". */
DP_EXPORT int dp_node_to_text(const uint8_t* node, size_t size, unsigned flags, char** text, struct dp_error* error);

/* The whole account of a failure to read text, worded as devpath(1) words it. The
 * library allocates it (dp_free releases it) and may add members at its end. */
struct dp_error_detail {
  int code;                   /* as in struct dp_error */
  int fault;                  /* enum dp_fault */
  size_t offset;              /* bytes into the UTF-8 text */
  const char* message;        /* HD: parameter 3 "zz" is not a GUID; never NULL */
  const char* keyword;        /* the node's keyword when one parameter is at fault, else "" */
  size_t parameter;           /* that parameter's number, from 1; 0 when no parameter is */
  const char* parameter_text; /* the parameter as written, blanks around it removed; "" when empty */
  const char* expected;       /* what its field takes ("a GUID"); "" when no parameter is at fault */
};

/* dp_from_text and dp_node_from_text with the failure's detail: on failure, when detail
 * is not NULL, *detail is a new block (NULL when memory for it ran out); on success
 * *detail is NULL. */
DP_EXPORT int dp_from_text_detailed(const char* text, size_t length, unsigned flags, uint8_t** path, size_t* size,
                                    struct dp_error* error, struct dp_error_detail** detail);
DP_EXPORT int dp_node_from_text_detailed(const char* text, size_t length, unsigned flags, uint8_t** node, size_t* size,
                                         struct dp_error* error, struct dp_error_detail** detail);

/* One node of a path, as the walker gives it. The library allocates it (dp_free
 * releases it) and may add members at its end. */
struct dp_node {
  size_t offset; /* of the node, in the bytes given */
  size_t next;   /* offset of the node after it; 0 after the end-of-entire-path node */
  uint8_t type;  /* Type, SubType and Length as the node's header holds them */
  uint8_t subtype;
  uint16_t length;
  const char* kind; /* the kind's name for people: "hard drive", "end of entire path" */
  const char* text; /* dp_node_to_text's text of the node with the same flags */
};

/* The node at offset in size bytes of path: walk a path from offset 0, taking each
 * node's next, until next is 0. A node whose Length is below 4 or runs past the bytes
 * fails, as does an offset at the end of the bytes (no end node), and nothing past the
 * bytes is read. flags as for dp_to_text. */
DP_EXPORT int dp_path_node(const uint8_t* path, size_t size, size_t offset, unsigned flags, struct dp_node** node,
                           struct dp_error* error);

/* What dp_same_target finds: the values stay as they are in later releases. */
enum dp_match {
  DP_MATCH_DIFFERENT = 0, /* not the same boot target */
  DP_MATCH_EQUAL = 1,     /* the same bytes */
  DP_MATCH_CANONICAL = 2, /* the same bytes once both are in canonical form */
  DP_MATCH_SHORT_FORM = 3 /* one starts at an HD node of the other (the same partition
                           * number, signature type and signature; its start and size
                           * aside) and the file paths after the two are the same, without
                           * regard to case as FAT compares names */
};

/* Whether the paths in a_size bytes of a and b_size bytes of b (each read up to its
 * end-of-entire-path node) mean the same boot target, as an installer asks before it
 * adds an entry: an enum dp_match, or a negative code when either path is not
 * well formed (-EBADMSG; the error's offset is into that path and its message begins
 * "the first path: " or "the second path: "). */
DP_EXPORT int dp_same_target(const uint8_t* a, size_t a_size, const uint8_t* b, size_t b_size, struct dp_error* error);

/* A boot entry (EFI_LOAD_OPTION). Parsing gives one block: the pointers point into it. */
struct dp_load_option {
  uint32_t attributes;
  char* description;       /* UTF-8, NUL-terminated */
  uint8_t* file_path_list; /* one or more whole device paths back to back */
  size_t file_path_list_size;
  size_t path_count;
  uint8_t* optional_data; /* NULL when there is none */
  size_t optional_data_size;
};

/* flags: DP_LENIENT reads an unpaired surrogate in the description as U+FFFD. */
DP_EXPORT int dp_load_option_parse(const uint8_t* data, size_t size, unsigned flags, struct dp_load_option** option,
                                   struct dp_error* error);
/* The bytes of a load option; the description is UTF-8, the list whole paths. */
DP_EXPORT int dp_load_option_build(uint32_t attributes, const char* description, const uint8_t* file_path_list,
                                   size_t file_path_list_size, const uint8_t* optional_data, size_t optional_data_size,
                                   uint8_t** data, size_t* size, struct dp_error* error);

DP_EXPORT void dp_free(void* block);
/* "x.y.z", the library's version. */
DP_EXPORT const char* dp_version(void);

#ifdef __cplusplus
}
#endif

#endif
