#!/usr/bin/perl
# Reads a TAP stream (the file named, or standard input) with TAP::Parser, as
# a harness does, and prints what it understood as one JSON object: the
# version, the plan, every test point with its YAML diagnostics, the comments,
# and the parse errors (none for a well-formed stream).
use strict;
use warnings;
use JSON::PP;
use TAP::Parser;

my $source = do { local $/; my $file = shift; open(my $in, '<', $file) or die "$file: $!"; <$in> };
my $parser = TAP::Parser->new({ tap => $source });
my @points;
my @comments;
my @unknown;
while (my $result = $parser->next) {
    if ($result->is_test) {
        push @points, { ok => ($result->is_actual_ok ? JSON::PP::true : JSON::PP::false),
                        number => $result->number + 0, description => $result->description,
                        directive => $result->directive };
    } elsif ($result->is_yaml) {
        if (@points) { $points[-1]{yaml} = $result->data; }
        else { push @unknown, 'a YAML block before any point'; }
    } elsif ($result->is_comment) {
        push @comments, $result->comment;
    } elsif ($result->is_unknown) {
        push @unknown, $result->as_string;
    }
}
print JSON::PP->new->canonical->utf8(0)->encode({
    version => $parser->version + 0,
    plan => $parser->plan,
    tests_planned => $parser->tests_planned,
    points => \@points,
    comments => \@comments,
    unknown => \@unknown,
    parse_errors => [$parser->parse_errors],
}), "\n";
