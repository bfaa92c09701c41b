/*
 * Turns error numbers into VB's run-time error texts and turns whatever exception is in flight
 * into a KorError. standardDescription is a plain switch with a fallback text.
 * fromCurrentException rethrows the current exception and lets the order of its catch clauses pick
 * the number. Every result except a caught KorError is built through KorError::standard, so its
 * description comes from this table.
 */
#include "korerror.h"

#include <exception>
#include <new>

// Numbers not listed here, including 0 and negative ones, fall to the default text; for example
// 1000 gives the undefined-error text, while 53 gives "File not found".
std::string KorError::standardDescription(int number) {
    switch (number) {
    case 3: return "Return without GoSub";
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 10: return "This array is fixed or temporarily locked";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 14: return "Out of string space";
    case 17: return "Can't perform requested operation";
    case 18: return "User interrupt occurred";
    case 20: return "Resume without error";
    case 28: return "Out of stack space";
    case 35: return "Sub or Function not defined";
    case 47: return "Too many DLL application clients";
    case 48: return "Error in loading DLL";
    case 49: return "Bad DLL calling convention";
    case 51: return "Internal error";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 59: return "Bad record length";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 63: return "Bad record number";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 74: return "Can't rename with different drive";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 91: return "Object variable or With block variable not set";
    case 92: return "For loop not initialized";
    case 93: return "Invalid pattern string";
    case 94: return "Invalid use of Null";
    case 380: return "Invalid property value";
    case 381: return "Invalid property array index";
    case 382: return "Set not supported at runtime";
    case 383: return "Set not supported (read-only property)";
    case 385: return "Need property array index";
    case 387: return "Set not permitted";
    case 393: return "Get not supported at runtime";
    case 394: return "Get not supported (write-only property)";
    case 400: return "Form already displayed; can't show modally";
    case 401: return "Can't show non-modal form when modal form is displayed";
    case 402: return "Must close or hide topmost modal form first";
    case 419: return "Permission to use object denied";
    case 422: return "Property not found";
    case 423: return "Property or method not found";
    case 424: return "Object required";
    case 429: return "ActiveX component can't create object";
    case 438: return "Object doesn't support this property or method";
    case 440: return "Automation error";
    case 445: return "Object doesn't support this action";
    case 449: return "Argument not optional";
    case 450: return "Wrong number of arguments or invalid property assignment";
    case 451: return "Property let procedure not defined and property get procedure did not return an object";
    case 453: return "Can't find DLL entry point";
    case 457: return "This key is already associated with an element of this collection";
    case 458: return "Variable uses an Automation type not supported in Visual Basic";
    case 459: return "Object or class does not support the set of events";
    case 460: return "Invalid clipboard format";
    case 461: return "Method or data member not found";
    case 462: return "The remote server machine does not exist or is unavailable";
    case 463: return "Class not registered on local machine";
    case 480: return "Can't create AutoRedraw image";
    case 481: return "Invalid picture";
    case 482: return "Printer error";
    case 483: return "Printer driver does not support specified property";
    case 484: return "Problem getting printer information from the system. Make sure the printer is set up correctly";
    case 485: return "Invalid picture type";
    case 486: return "Can't print form image to this type of printer";
    case 520: return "Can't empty Clipboard";
    case 521: return "Can't open Clipboard";
    case 735: return "Can't save file to TEMP";
    case 744: return "Search text not found";
    case 746: return "Replacements too long";
    // Shared by every unlisted number, so two unlisted numbers get the same description and only
    // number() tells them apart.
    default: return "Application-defined or object-defined error";
    }
}

KorError KorError::fromCurrentException() {
    try {
        // Rethrowing needs an exception in flight; with none active, throw; ends the program
        // through std::terminate.
        throw;
    } catch (const KorError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        // Error 7 is built with an empty source. The clauses below pass the exception's what()
        // text as the source argument, not as the description: a std::out_of_range from vector::at
        // gives the description "Subscript out of range" with the library's message as its source.
        return standard(7);
    } catch (const std::out_of_range& e) {
        return standard(9, e.what());
    } catch (const std::overflow_error& e) {
        return standard(6, e.what());
    } catch (const std::invalid_argument& e) {
        return standard(5, e.what());
    } catch (const std::exception& e) {
        // Must stay after the specific clauses, since each of their types derives from
        // std::exception; any other standard exception becomes error 51 with its message as
        // source.
        return standard(51, e.what());
    } catch (...) {
        // A non-standard throw, such as an int, has no message to keep.
        return standard(51);
    }
}
