/*
 * Holds the user-visible wording as compile-time string views, grouped by the screen or flow that
 * shows it. Numbered placeholders such as {0} and {1} are filled by position, so their numbering
 * is a contract with the argument order at the call, as in sweepTrailers with
 * CheckOutRules::format. The views point at literals and stay valid for the whole run; code that
 * needs an owned string, such as resultEffect, makes a copy.
 */
#pragma once
#include <string_view>

// The check-out's and the trip completion's own texts.
namespace TripTexts {

// ---- Check-out
inline constexpr std::string_view InUse = "{0} is in Use by - {1}";
// Differs from NoUnitInUseToast by the closing full stop, so swapping the two changes what the
// user reads.
inline constexpr std::string_view NoUnitInUse = "No unit in use";
inline constexpr std::string_view SelectUnitFirst = "Please select a unit first";
// {0} is the unit and {1} its current holder. The holder appears twice, so both places must be
// filled from the same argument.
inline constexpr std::string_view CheckedOutBy =
    "Unit {0} is currently checked out by {1}.  Do you want to continue?  {1} will be notified if you continue.";
inline constexpr std::string_view RepairedQuestion =
    "This unit is out of service.  Are you sure you have repaired all the problems?";
inline constexpr std::string_view CheckOutAnother = "This unit is out of service, please check out another vehicle:";
inline constexpr std::string_view OutOfService = "This vehicle is out of service.";
// {0} is the person who booked, used in both sentences; the unit itself is not named. The two
// literals are joined with nothing between them, so the space ending the first one keeps the words
// apart.
inline constexpr std::string_view BookedBy =
    "{0} has already booked this unit.  A message will be sent to {0} if you continue to check out.  Do you want to "
    "continue to check out?";
inline constexpr std::string_view CheckoutCompleted = "Checkout completed.";
inline constexpr std::string_view CheckoutFailure = "Checkout failure.";
// The local check-out stands; the server was not told this time.
inline constexpr std::string_view CheckoutSavedLocally =
    "Checkout saved; the server will be updated at the next synchronization.";
inline constexpr std::string_view NeedsInternet = "The current operation requires Internet.";
inline constexpr std::string_view StatusInService = "In service";
inline constexpr std::string_view StatusOutOfService = "Out of service";
inline constexpr std::string_view StatusAvailable = "Available";

// ---- Trip completion
inline constexpr std::string_view CompleteQuestion = "Are you sure to mark trip complete?";
inline constexpr std::string_view NoUnitInUseToast = "No unit in use.";
// Matches the smaller flag of questionsFor: with a previous odometer of 1200, an input of 1199
// raises it and 1200 does not.
inline constexpr std::string_view SmallerQuestion =
    "You have input an odometer or hour with value smaller than the previous input.  Are you sure this is correct?";
// Matches the jump flag of questionsFor, which needs a configured limit and a previous reading.
inline constexpr std::string_view JumpQuestion =
    "Unit odometer or hour input appears to be bigger than normal usage, continue to complete trip?";
inline constexpr std::string_view SelectAtLeastOne = "Please select at least a vehicle.";
inline constexpr std::string_view EnterNumber = "Please enter a number for {0}.";
// {0} takes the trailer names of one unit joined by commas, {1} the unit's name: trailers T1 and
// T2 on unit U7 give "Trailer T1,T2 appears to be attached to unit U7." followed by the rest. The
// trailing space is part of the text and stays at the end of each notice line.
inline constexpr std::string_view TrailerAttached =
    "Trailer {0} appears to be attached to unit {1}.  It will also be checked in. ";
inline constexpr std::string_view SaveFailure = "Save failure.";
inline constexpr std::string_view CancelCompleted = "Cancel completed.";
// Toast of result code "0", the one code for which resultEffect also asks to store the
// synchronisation time.
inline constexpr std::string_view SyncCompleted = "Save and synchronization completed.";
// Toast of code "1". Like the texts for "2" and "3", it says first that the save stands, so the
// user does not enter the readings again.
inline constexpr std::string_view SyncNetwork = "Save completed, but synchronization failed due to network issues.";
inline constexpr std::string_view SyncPermission =
    "Save completed, but synchronization failed due to permission issues.";
inline constexpr std::string_view SyncProgram = "Save completed, but synchronization failed due to program error.";
// Toast of code "4", treated as an error like "1" to "3", with the screen still refreshed.
inline constexpr std::string_view SyncUnreachable = "Data synchronization will not run due to network unreachable.";

// ---- Bookings
inline constexpr std::string_view BookingHistoryFailed = "get booking history failed";
inline constexpr std::string_view MustInputFrom = "Must input fromdate!";
inline constexpr std::string_view MustInputEnd = "Must input enddate!";
// The 15 minutes are plain text here, so a change to the booking rule has to be repeated in this
// sentence by hand.
inline constexpr std::string_view BookingInAdvance =
    "Booking must be minimum 15 minutes in advance and cannot overlap with existing bookings.";
inline constexpr std::string_view FromAfterEnd = "From date cannot be greater than end date.";
// A date text the strict reading does not take (typed into the field some other way).
inline constexpr std::string_view BadBookingDate = "Please enter the date as yyyy-MM-dd HH:mm:ss.";
inline constexpr std::string_view BookingSuccess = "booking success.";
inline constexpr std::string_view BookingDeleteQuestion = "Do you want to delete this booking?";
inline constexpr std::string_view BookingDeleted = "success.";
inline constexpr std::string_view DateEditorTitle = "End Date";

// ---- Trip screen
inline constexpr std::string_view ReceivedAt = "Received at {0}\r\n{1}";
inline constexpr std::string_view ClearMessage = "Clear";
inline constexpr std::string_view CloseMessage = "Close";
inline constexpr std::string_view MessageCleared = "Message cleared from view.";
inline constexpr std::string_view MessageClearFailed = "Change read status failture.";
inline constexpr std::string_view NoReportToday = "No report today.";
inline constexpr std::string_view SafetyPageMissing = "Safety incident page is not configured.";

// ---- Accidents
inline constexpr std::string_view EditAccidentTitle = "Edit Report Accident";
inline constexpr std::string_view NewAccidentTitle = "New Report Accident";
inline constexpr std::string_view AccidentSaved = "Save success.";
inline constexpr std::string_view InvalidLocation = "Invalid location";
inline constexpr std::string_view AccidentDeleteQuestion = "Do you want to delete this accident?";
inline constexpr std::string_view AccidentDeleted = "Accident deleted.";
inline constexpr std::string_view AccidentDeleteFailed = "Delete failure.";

}  // namespace TripTexts
