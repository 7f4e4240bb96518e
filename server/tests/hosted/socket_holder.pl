#!/usr/bin/perl
# Holds a listening socket as a systemd socket unit does, and runs the server on it (descriptor 3,
# LISTEN_FDS=1 and LISTEN_PID), again each time the server ends, until the holder itself gets SIGTERM:
# the port stays open while an instance restarts, and connections wait in its queue for the next one.
#
#   socket_holder.pl PORT DIR COMMAND...
# PORT 0 takes one the system picks. DIR/port says the port once it listens, DIR/pid the running
# server's process id.
use strict;
use warnings;
use Fcntl qw(F_SETFD);
use IO::Socket::INET;
use POSIX ();

my ($port, $dir, @command) = @ARGV;
die "usage: socket_holder.pl PORT DIR COMMAND...\n" unless @command;
my $listener = IO::Socket::INET->new(
    LocalAddr => '127.0.0.1',
    LocalPort => $port,
    Proto     => 'tcp',
    Listen    => 4096,
    ReuseAddr => 1,
) or die "socket_holder: cannot listen on 127.0.0.1:$port: $!\n";
write_file('port', $listener->sockport);

# Written whole, then renamed, so that a reader never sees a part of it.
sub write_file {
    my ($name, $value) = @_;
    open my $out, '>', "$dir/$name.new" or die "socket_holder: $dir/$name: $!\n";
    print $out "$value\n";
    close $out;
    rename "$dir/$name.new", "$dir/$name" or die "socket_holder: $dir/$name: $!\n";
}

my $child    = 0;
my $stopping = 0;
$SIG{TERM} = sub {
    $stopping = 1;
    kill 'TERM', $child if $child;
};

until ($stopping) {
    $child = fork() // die "socket_holder: fork: $!\n";
    if ($child == 0) {
        my $fd = fileno($listener);
        if ($fd == 3) {
            fcntl($listener, F_SETFD, 0) or die "socket_holder: fcntl: $!\n";
        } else {
            POSIX::dup2($fd, 3) // die "socket_holder: dup2: $!\n";
        }
        $ENV{LISTEN_FDS} = 1;
        $ENV{LISTEN_PID} = $$;
        exec @command or die "socket_holder: cannot run $command[0]: $!\n";
    }
    write_file('pid', $child);
    waitpid($child, 0);
    $child = 0;
    # A server that failed waits a moment before it is started again, as RestartSec has it.
    sleep 1 if $? != 0 && !$stopping;
}
